/*
 * Runs libcurl's global set-up inside the initialiser of a static local, so that threads arriving
 * together wait for one run and share its stored result.
 */
#include "transfer/CurlLibrary.h"

#include <curl/curl.h>

#include <csignal>

namespace quarvel::transfer {

const core::Status& curlLibrary()
{
    static const core::Status ready = []() -> core::Status {
        std::signal(SIGPIPE, SIG_IGN);
        if (const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT); result != CURLE_OK)
            return core::Error::other(std::string("libcurl cannot be set up (") +
                                      curl_easy_strerror(result) + ").");
        return {};
    }();
    return ready;
}

} // namespace quarvel::transfer
