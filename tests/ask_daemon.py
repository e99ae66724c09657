"""Asks one of hamlib's daemons (or the tests' fake one) on 127.0.0.1 what
it holds: each command of the command line in turn, its answer printed on
one line, the answer's lines separated by blanks.

    ask_daemon.py PORT COMMAND...      e.g.  ask_daemon.py 4533 p

F+HZ turns a radio's dial by HZ: f read and F of it plus HZ sent at once on
the one connection, so that no retune of the program falls between them;
F+HZ:VFO turns that VFO's (of a daemon run with --vfo).
"""
import socket
import sys

LINES = {'p': 2, 's': 2, 'm': 2, 'f': 1, 'i': 1}   # by the first word; a set command: its RPRT line


def main():
    port = int(sys.argv[1])
    with socket.create_connection(('127.0.0.1', port), timeout=3) as s:
        reader = s.makefile('r')
        for command in sys.argv[2:]:
            if command.startswith('F+'):
                turn, _, vfo = command[2:].partition(':')
                vfo = ' ' + vfo if vfo else ''
                s.sendall(('f%s\n' % vfo).encode())
                command = 'F%s %d' % (vfo, int(float(reader.readline())) + int(turn))
            s.sendall((command + '\n').encode())
            answer = []
            for _ in range(LINES.get(command.split()[0], 1)):
                line = reader.readline().strip()
                answer.append(line)
                if line.startswith('RPRT'):
                    break
            print(' '.join(answer))


if __name__ == '__main__':
    main()
