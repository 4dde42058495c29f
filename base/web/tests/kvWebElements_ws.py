"""A browser's live connection for the web element tests: connects to the URL
given with an Origin and a Cookie header (each may be "-" for none), sends
each further argument as one text message and waits for one answer ("@wait"
waits without sending, "~text" sends without waiting), and prints every message received as a JSON string on a
line of its own, then "closed" when the server ends the connection."""

import asyncio
import json
import sys

import websockets


async def main(url, origin, cookie, messages):
    headers = {}
    if cookie != "-":
        headers["Cookie"] = cookie
    kwargs = {"extra_headers": headers, "close_timeout": 2}
    if origin != "-":
        kwargs["origin"] = origin
    try:
        async with websockets.connect(url, **kwargs) as ws:
            for message in messages:
                if message.startswith("~"):
                    await ws.send(message[1:].replace("\\n", "\n"))
                    continue
                if message != "@wait":
                    await ws.send(message.replace("\\n", "\n"))
                print(json.dumps(await asyncio.wait_for(ws.recv(), 5)), flush=True)
    except (websockets.ConnectionClosed, asyncio.TimeoutError, OSError) as error:
        print("closed", type(error).__name__, flush=True)


asyncio.run(main(sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]))
