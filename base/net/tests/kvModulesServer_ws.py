"""A WebSocket client for the module server tests: connects to the URL given,
asks for the "plain" sub-protocol, sends two messages and a ping, closes, and
prints what came back, one line each."""

import asyncio
import sys

import websockets


async def main(url):
    async with websockets.connect(url, subprotocols=["plain"], close_timeout=2) as ws:
        print("protocol", ws.subprotocol)
        for message in ("hello", "second message"):
            await ws.send(message)
            print("echo", await asyncio.wait_for(ws.recv(), 5))
        pong = await ws.ping(b"are you there")
        await asyncio.wait_for(pong, 5)
        print("pong")
        # The close handshake: the server answers the client's close frame
        # with its own, else the library reports 1006 (abnormal closure).
        await ws.close(1000, "done")
        received = ws.close_rcvd.code if ws.close_rcvd else None
        print("closed", ws.close_code, received)


asyncio.run(main(sys.argv[1]))
