#!/usr/bin/python3
"""A UDP listener for the tests: binds a free port of 127.0.0.1, writes its
number to PORT_FILE and appends every datagram it receives to LOG, as it
comes.
    usage: udp_listener.py LOG PORT_FILE
"""
import socket
import sys

s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(('127.0.0.1', 0))
with open(sys.argv[2], 'w') as port:
    port.write('%d\n' % s.getsockname()[1])
with open(sys.argv[1], 'w') as log:
    while True:
        data, _ = s.recvfrom(65536)
        log.write(data.decode())
        log.flush()
