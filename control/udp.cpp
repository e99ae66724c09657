#include "control/udp.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "control/link.h"

static int used;
static sockaddr_storage address;
static unsigned address_length;
static int fd = -1;   // opened at the first datagram
static long lost;

int take_udp_events(const char *value)
{
    char where[where_size];
    if (!link_resolve(value, 1, &address, &address_length, where, sizeof where))
        return 0;
    used = 1;
    return 1;
}

int udp_used(void)
{
    return used;
}

int udp_send(const char *text, int length)
{
    if (!used)
        return 0;
    if (fd < 0)
        fd = socket(address.ss_family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // A full buffer or a listener gone (an ICMP refusal comes back as the
    // next send's error) loses this datagram, never the frame's time.
    if (fd < 0 || sendto(fd, text, (size_t)length, MSG_DONTWAIT | MSG_NOSIGNAL, (const sockaddr *)&address,
                         (socklen_t)address_length) != length) {
        lost++;
        return 0;
    }
    return 1;
}

long udp_lost(void)
{
    return lost;
}

void udp_reset(void)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
    used = 0;
    address_length = 0;
    lost = 0;
}
