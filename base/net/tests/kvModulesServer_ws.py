"""A WebSocket client for the module server tests: connects to the URL given,
asks for the "plain" sub-protocol, sends three text messages (Arabic among
them), a binary one and a ping, closes, and prints what came back, one line
each."""

import asyncio
import sys

import websockets


async def main(url):
    async with websockets.connect(url, subprotocols=["plain"], close_timeout=2) as ws:
        print("protocol", ws.subprotocol)
        for message in ("hello", "second message", "مرحبا بكم \U0001F600"):
            await ws.send(message)
            print("echo", await asyncio.wait_for(ws.recv(), 5))
        # A binary message comes back as bytes, every value as sent.
        await ws.send(bytes(range(256)) + b"\xc3\x28")
        reply = await asyncio.wait_for(ws.recv(), 5)
        print("binary" if isinstance(reply, bytes) else "text", reply == bytes(range(256)) + b"\xc3\x28")
        pong = await ws.ping(b"are you there")
        await asyncio.wait_for(pong, 5)
        print("pong")
        # The close handshake: the server answers the client's close frame
        # with its own, else the library reports 1006 (abnormal closure).
        await ws.close(1000, "done")
        received = ws.close_rcvd.code if ws.close_rcvd else None
        print("closed", ws.close_code, received)


sys.stdout.reconfigure(encoding="utf-8")
asyncio.run(main(sys.argv[1]))
