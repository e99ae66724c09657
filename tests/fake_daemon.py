"""A daemon of the tests' own that speaks hamlib's line protocol badly, for
the faults of the station control: it takes connections on 127.0.0.1 and
answers each command line as its mode says.

    fake_daemon.py MODE PORT-FILE [LOG] [SECONDS]

Binds a free port and writes it to PORT-FILE.  Modes:
  silent   takes the connection and never answers
  rprt     answers every command with RPRT -1
  cut      answers the first command with half a line, then closes
  slow     answers like a dummy rotator, each answer SECONDS late (default 0.5)
  log      answers like a dummy rotator at once
  pfail    answers like a dummy rotator, but p with RPRT -11 from SECONDS
           after the connection on (P is still taken)
  vfo-rprt a radio daemon run with --vfo (\chk_vfo 1, Sub and Main listed)
           that answers every other command with RPRT -1
  vfo-short  the same with no Sub in its \get_vfo_list, RPRT 0 to the rest
LOG, when given, gets every command line received, one a line.  Ends by
itself after 10 minutes.
"""
import socket
import sys
import threading
import time

DUMP = ['1', '1', 'min_az=-180.000000', 'max_az=450.000000', 'min_el=0.000000',
        'max_el=90.000000', 'south_zero=0', 'rot_type=AzEl', 'done']
LIFETIME = 600   # seconds


def answer(line, state):
    """What a dummy rotator answers: its limits, its position, RPRT 0."""
    if line == '\\dump_state':
        return DUMP
    if line == 'p':
        return ['%.2f' % state['az'], '%.2f' % state['el']]
    words = line.split()
    if words and words[0] == 'P' and len(words) == 3:
        state['az'], state['el'] = float(words[1]), float(words[2])
    return ['RPRT 0']


def radio_answer(line, mode):
    """What a radio daemon run with --vfo answers in the modes vfo-*."""
    if line == '\\chk_vfo':
        return ['1']
    if line == '\\get_vfo_list':
        return ['VFOA VFOB Main' if mode == 'vfo-short' else 'VFOA VFOB Sub Main']
    if mode == 'vfo-rprt':
        return ['RPRT -1']
    return ['145800000'] if line.split()[0] == 'f' else ['RPRT 0']


def serve(conn, mode, log, delay):
    state = {'az': 0.0, 'el': 0.0}
    since = time.time()
    buffer = b''
    with conn:
        while True:
            data = conn.recv(4096)
            if not data:
                return
            buffer += data
            while b'\n' in buffer:
                line, buffer = buffer.split(b'\n', 1)
                line = line.decode().strip()
                if log:
                    with open(log, 'a') as f:
                        f.write(line + '\n')
                if mode == 'silent':
                    continue
                if mode == 'rprt':
                    conn.sendall(b'RPRT -1\n')
                elif mode.startswith('vfo-'):
                    conn.sendall(''.join(a + '\n' for a in radio_answer(line, mode)).encode())
                elif mode == 'cut':
                    conn.sendall(b'12')
                    time.sleep(0.2)
                    return
                elif mode == 'pfail' and line == 'p' and time.time() - since >= delay:
                    conn.sendall(b'RPRT -11\n')
                else:
                    if mode == 'slow':
                        time.sleep(delay)
                    conn.sendall(''.join(a + '\n' for a in answer(line, state)).encode())


def main():
    mode, port_file = sys.argv[1], sys.argv[2]
    log = sys.argv[3] if len(sys.argv) > 3 and sys.argv[3] else None
    delay = float(sys.argv[4]) if len(sys.argv) > 4 else 0.5
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(('127.0.0.1', 0))
    server.listen(4)
    server.settimeout(1)
    with open(port_file + '.new', 'w') as f:
        f.write('%d\n' % server.getsockname()[1])
    import os
    os.replace(port_file + '.new', port_file)
    end = time.time() + LIFETIME
    while time.time() < end:
        try:
            conn, _ = server.accept()
        except socket.timeout:
            continue
        threading.Thread(target=serve, args=(conn, mode, log, delay), daemon=True).start()


if __name__ == '__main__':
    main()
