#pragma once

#include "core/Error.h"

#include <curl/curl.h>

namespace quarvel::transfer {

// Builds up a handle's options and keeps the first failure.
class CurlOptions
{
public:
    explicit CurlOptions(CURL* curl) : m_curl(curl) {}
    template <typename Value> void set(CURLoption option, Value value)
    {
        if (m_result == CURLE_OK)
            m_result = curl_easy_setopt(m_curl, option, value);
    }
    CURLcode result() const { return m_result; }
    // Ok, or libcurl's words for the first option it refused.
    core::Status status() const
    {
        if (m_result != CURLE_OK)
            return core::Error::invalid("libcurl", curl_easy_strerror(m_result));
        return {};
    }

private:
    CURL* m_curl;
    CURLcode m_result = CURLE_OK;
};

} // namespace quarvel::transfer
