// The events as datagrams (--udp-events): each one line of JSON, sent to
// one listener without waiting; a datagram the network cannot take now is
// lost, and counted.
#pragma once

// The taker of --udp-events: HOST:PORT, [HOST]:PORT or a bare PORT (this
// machine); 0 when the text is none or the host is not known.
int take_udp_events(const char *value);
// Whether --udp-events was given.
int udp_used(void);
// Sends `length` bytes as one datagram; 0 when it could not go now.
int udp_send(const char *text, int length);
// Datagrams that could not go.
long udp_lost(void);

void udp_reset(void);   // closes the socket, back to the state at start, for tests
