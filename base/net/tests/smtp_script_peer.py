"""A scripted SMTP server for one connection: it refuses EHLO, answers HELO
with a bare "250", takes one message and records every line it reads.

Usage: smtp_script_peer.py RECORD   (prints its port; ends after QUIT)
"""
import socket
import sys

listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(1)
print(listener.getsockname()[1], flush=True)
connection, _ = listener.accept()
stream = connection.makefile("rwb")
replies = {"EHLO": b"502 not here", "HELO": b"250", "MAIL": b"250 ok", "RCPT": b"250 ok",
           "DATA": b"354 go on", "QUIT": b"221 bye"}
with open(sys.argv[1], "wb") as record:
    stream.write(b"220 scripted\r\n")
    stream.flush()
    in_data = False
    for line in stream:
        record.write(line)
        text = line.rstrip(b"\r\n")
        if in_data:
            if text == b".":
                in_data = False
                stream.write(b"250 queued\r\n")
                stream.flush()
            continue
        word = text.split(b" ")[0].upper().decode()
        stream.write(replies.get(word, b"500 what") + b"\r\n")
        stream.flush()
        in_data = word == "DATA"
        if word == "QUIT":
            break
connection.close()
