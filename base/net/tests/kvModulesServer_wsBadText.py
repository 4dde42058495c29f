"""A WebSocket client that sends a text message which is not UTF-8 past its
first kilobyte: connects to the URL given, sends "hello" and prints its echo,
then writes one 2,000-byte text frame whose byte 1,500 is FF, and prints the
close code the server answers with (or any message that came back first)."""

import asyncio
import sys

import websockets
from websockets.frames import OP_TEXT


async def main(url):
    async with websockets.connect(url, subprotocols=["plain"], close_timeout=2) as ws:
        await ws.send("hello")
        print("echo", await asyncio.wait_for(ws.recv(), 5))
        payload = bytearray(b"a" * 2000)
        payload[1500] = 0xFF
        # The library sends only valid text; its frame writer sends the bytes as they are.
        await ws.write_frame(True, OP_TEXT, bytes(payload))
        try:
            reply = await asyncio.wait_for(ws.recv(), 5)
            print("echo of", len(reply), "characters")
        except websockets.ConnectionClosed:
            pass
        received = ws.close_rcvd.code if ws.close_rcvd else None
        print("closed", received)


sys.stdout.reconfigure(encoding="utf-8")
asyncio.run(main(sys.argv[1]))
