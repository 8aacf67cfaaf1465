// The heads of the downloader's answers, byte for byte.
#include "net/downloader_answer.h"

#include <gtest/gtest.h>

namespace pimsor::net {
namespace {

TEST(DownloaderAnswer, ProbeSize) {
  struct Case {
    const char* head;
    std::optional<int64_t> size;
  };
  const Case cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Length: 5242880\r\n\r\n", 5242880},
      {"HTTP/1.1 200 Fine\r\nServer: x\r\nContent-Length: 1\r\n\r\n", 1},  // any reason phrase
      {"HTTP/1.1 200 OK\r\ncontent-length:   0\r\n\r\n", 0},
      {"HTTP/2 200\r\ncontent-length: 300000000000\r\n\r\n", 300000000000},
      {"HTTP/1.1 302 Found\r\nLocation: /b\r\nContent-Length: 0\r\n\r\n"
       "HTTP/1.1 200 OK\r\nContent-Length: 77\r\n\r\n",
       77},  // after a redirect, the final answer
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", std::nullopt},
      {"HTTP/1.1 404 Not Found\r\nContent-Length: 42\r\n\r\n", std::nullopt},
      {"HTTP/1.1 206 Partial Content\r\nContent-Length: 42\r\n\r\n", std::nullopt},
      {"HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n", std::nullopt},
      {"HTTP/1.1 200 OK\r\nContent-Length: \r\n\r\n", std::nullopt},
      {"HTTP/1.1 200 OK\r\nContent-Length: 12ab\r\n\r\n", std::nullopt},
      {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n", std::nullopt},
      {"HTTP/1.1 200 OK\r\nX-Content-Length: 5\r\n\r\n", std::nullopt},
      {"", std::nullopt},
      {"garbage", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(probedSize(c.head), c.size) << c.head;
}

TEST(DownloaderAnswer, StatusOfTheFinalAnswer) {
  EXPECT_EQ(answerStatus("HTTP/1.1 503 Busy\r\n\r\n"), 503);
  EXPECT_EQ(answerStatus("HTTP/1.1 302 Found\r\nLocation: /b\r\n\r\nHTTP/1.1 206 Partial\r\n\r\n"),
            206);
  EXPECT_EQ(answerStatus("garbage"), 0);
  EXPECT_EQ(answerStatus(""), 0);
}

TEST(DownloaderAnswer, RangedAnswerMustBeTheBlockAsked) {
  struct Case {
    const char* head;
    int64_t first, last, total;
    bool accepted;
  };
  const Case cases[] = {
      {"HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 2097152-4194303/5242880\r\n\r\n",
       2097152, 4194303, 5242880, true},
      {"HTTP/1.1 206 Partial Content\r\ncontent-range: bytes 0-0/*\r\n\r\n", 0, 0, 1, true},
      {"HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 2097153-4194304/5242880\r\n\r\n",
       2097152, 4194303, 5242880, false},
      {"HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-2097151/9999999\r\n\r\n", 0, 2097151,
       5242880, false},  // another file's bytes
      {"HTTP/1.1 206 Partial Content\r\nContent-Length: 2097152\r\n\r\n", 0, 2097151, 5242880,
       false},
      {"HTTP/1.1 206 Partial Content\r\nContent-Range: items 0-2097151/5242880\r\n\r\n", 0, 2097151,
       5242880, false},
      {"HTTP/1.1 200 OK\r\nContent-Length: 2097152\r\n\r\n", 0, 2097151, 5242880, false},
      {"HTTP/1.1 200 OK\r\nContent-Length: 2097152\r\n\r\n", 0, 2097151, 2097152, true},
      {"HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n", 0, 0, 1, true},
      {"HTTP/1.1 503 Busy\r\nContent-Length: 2097152\r\n\r\n", 0, 2097151, 2097152, false},
      {"HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */5\r\n\r\n", 0, 4, 5, false},
      {"", 0, 0, 1, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(answersBlock(c.head, c.first, c.last, c.total), c.accepted) << c.head;
}

}  // namespace
}  // namespace pimsor::net
