#pragma once
// The request engine and the page fetch each read an address their own
// way; both are checked as a table of addresses and their parts.
#include <gtest/gtest.h>

#include <initializer_list>

#include "net/http_request.h"

namespace pimsor::test {

struct AddressCase {
  const char* url;
  const char* host;
  int port;
  const char* path;
};

template <class Read>
void expectAddressParts(Read read, std::initializer_list<AddressCase> cases) {
  for (const AddressCase& c : cases) {
    UrlParts parts = read(c.url);
    EXPECT_EQ(parts.host, c.host) << c.url;
    EXPECT_EQ(parts.port, c.port) << c.url;
    EXPECT_EQ(parts.path, c.path) << c.url;
  }
}

}  // namespace pimsor::test
