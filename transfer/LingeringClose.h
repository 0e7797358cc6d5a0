#pragma once

#include <curl/curl.h>

namespace quarvel::transfer {

// libcurl's CURLOPT_CLOSESOCKETFUNCTION for connections that carry uploads.
// A socket closed while the peer's bytes wait unread in it (a TLS 1.3
// server's session tickets, which libcurl 7.88 never reads on an FTP data
// connection) is answered by the kernel with RST instead of FIN, and the
// receiving kernel then throws away upload bytes its server has not read
// yet. So the socket first ends its sending side, then reads and drops what
// the peer still sends until the peer closes, for at most a short while,
// and only then is closed. abandon, when given, is a std::atomic<bool>:
// while it is true the socket is closed at once with RST, so that a
// cancelled upload stops at the server too. Returns close()'s result.
int closeLingering(void* abandon, curl_socket_t socket) noexcept;

} // namespace quarvel::transfer
