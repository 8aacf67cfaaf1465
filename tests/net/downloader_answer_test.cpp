// The heads of the downloader's answers, byte for byte.
#include "net/downloader_answer.h"

#include <gtest/gtest.h>

#include <limits>

namespace pimsor::net {
namespace {

// The probe asks from byte 0 (here up to 2097151): a 206 gives the size by
// its total and may carry the first range as far as it goes; a server
// without ranges answers 200 with the whole file; a total of "*" is no
// size, so the answer is the file, unless it fills the range asked.
TEST(DownloaderAnswer, ProbeAnswer) {
  using Kind = ProbeAnswer::Kind;
  constexpr int64_t kHuge = std::numeric_limits<int64_t>::max();
  struct Case {
    const char* head;
    Kind kind;
    int64_t size;
    int64_t last;  // of the answer, for ranges
  };
  const Case cases[] = {
      {"HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-2097151/5242880\r\n\r\n",
       Kind::ranges, 5242880, 2097151},
      {"HTTP/1.1 206 Fine\r\ncontent-range: bytes 0-1048575/5242880\r\n\r\n", Kind::ranges, 5242880,
       1048575},  // a server that cuts the range short
      {"HTTP/2 206\r\ncontent-range: bytes 0-2097151/300000000000\r\n\r\n", Kind::ranges,
       300000000000, 2097151},
      {"HTTP/1.1 302 Found\r\nLocation: /b\r\nContent-Length: 0\r\n\r\n"
       "HTTP/1.1 206 Partial\r\nContent-Range: bytes 0-76/77\r\n\r\n",
       Kind::ranges, 77, 76},  // after a redirect, the final answer
      {"HTTP/1.1 206 Partial\r\nContent-Range: bytes 0-9/99999999999999999999\r\n\r\n",
       Kind::ranges, kHuge, 9},
      {"HTTP/1.1 206 Partial\r\nContent-Range: bytes 0-4/*\r\nContent-Length: 5\r\n\r\n",
       Kind::whole, 5, 0},
      {"HTTP/1.1 206 Partial\r\nContent-Range: bytes 0-4/*\r\n\r\n", Kind::whole, 5, 0},
      {"HTTP/1.1 206 Partial\r\nContent-Range: bytes 0-2097151/*\r\n\r\n", Kind::unsized, 0,
       0},  // more may follow
      {"HTTP/1.1 200 OK\r\nContent-Length: 5242880\r\n\r\n", Kind::whole, 5242880, 0},
      {"HTTP/1.1 200 OK\r\nAccept-Ranges: none\r\nContent-Length: 7\r\n\r\n", Kind::whole, 7, 0},
      {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n", Kind::whole, kHuge, 0},
      {"HTTP/1.1 200 OK\r\ncontent-length:   0\r\n\r\n", Kind::empty, 0, 0},
      {"HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */0\r\n\r\n", Kind::empty, 0, 0},
      {"HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */5\r\n\r\n", Kind::refused, 0,
       0},
      {"HTTP/1.1 206 Partial\r\nContent-Range: bytes 5-9/10\r\n\r\n", Kind::refused, 0, 0},
      {"HTTP/1.1 206 Partial\r\nContent-Range: bytes 0-10/10\r\n\r\n", Kind::refused, 0, 0},
      {"HTTP/1.1 206 Partial\r\nContent-Range: bytes 0-4/*\r\nContent-Length: 9\r\n\r\n",
       Kind::refused, 0, 0},
      {"HTTP/1.1 206 Partial Content\r\nContent-Length: 42\r\n\r\n", Kind::refused, 0, 0},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", Kind::refused, 0, 0},
      {"HTTP/1.1 404 Not Found\r\nContent-Length: 42\r\n\r\n", Kind::refused, 0, 0},
      {"HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n", Kind::refused, 0, 0},
      {"HTTP/1.1 200 OK\r\nContent-Length: 12ab\r\n\r\n", Kind::refused, 0, 0},
      {"HTTP/1.1 200 OK\r\nX-Content-Length: 5\r\n\r\n", Kind::refused, 0, 0},
      {"garbage", Kind::refused, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.head);
    ProbeAnswer probe = readProbe(c.head, 2097151);
    EXPECT_EQ(probe.kind, c.kind) << probe.why;
    if (c.kind == Kind::refused || c.kind == Kind::unsized) {
      EXPECT_FALSE(probe.why.empty());
      continue;
    }
    EXPECT_EQ(probe.size, c.size);
    if (c.kind == Kind::ranges) {
      EXPECT_EQ(probe.last, c.last);
    }
  }
  EXPECT_EQ(readProbe("HTTP/1.1 404 Not Found\r\n\r\n").why, "status 404");
  EXPECT_EQ(readProbe("HTTP/1.1 200 OK\r\nContent-Length: 123456789012345678901\r\n\r\n").sizeText,
            "123456789012345678901");
}

TEST(DownloaderAnswer, StatusOfTheFinalAnswer) {
  EXPECT_EQ(answerStatus("HTTP/1.1 503 Busy\r\n\r\n"), 503);
  EXPECT_EQ(answerStatus("HTTP/1.1 302 Found\r\nLocation: /b\r\n\r\nHTTP/1.1 206 Partial\r\n\r\n"),
            206);
  EXPECT_EQ(answerStatus("garbage"), 0);
  EXPECT_EQ(answerStatus(""), 0);
}

TEST(DownloaderAnswer, RangedAnswerBringsTheRangeItsFrontOrTheWholeFile) {
  using Kind = RangeAnswer::Kind;
  struct Case {
    const char* head;
    int64_t first, last, total;
    Kind kind;
    int64_t brings = -1;  // the last byte, where it brings any
  };
  const Case cases[] = {
      {"HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 2097152-4194303/5242880\r\n\r\n",
       2097152, 4194303, 5242880, Kind::exact, 4194303},
      {"HTTP/1.1 206 Partial Content\r\ncontent-range: bytes 0-0/*\r\n\r\n", 0, 0, 1, Kind::exact,
       0},
      // a server that caps its answers: the rest is asked for next
      {"HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 2097152-2359295/5242880\r\n"
       "Content-Length: 262144\r\n\r\n",
       2097152, 4194303, 5242880, Kind::shorter, 2359295},
      {"HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 2097153-4194304/5242880\r\n\r\n",
       2097152, 4194303, 5242880, Kind::refused},  // not from the first byte asked
      {"HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 2097152-4194304/5242880\r\n\r\n",
       2097152, 4194303, 5242880, Kind::refused},  // beyond the range asked
      {"HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-2097151/9999999\r\n\r\n", 0, 2097151,
       5242880, Kind::refused},  // another file's bytes
      {"HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-2097151/5242880\r\n"
       "Content-Length: 2096152\r\n\r\n",
       0, 2097151, 5242880, Kind::refused},  // its length disagrees with its range
      {"HTTP/1.1 206 Partial Content\r\nContent-Length: 2097152\r\n\r\n", 0, 2097151, 5242880,
       Kind::refused},
      {"HTTP/1.1 206 Partial Content\r\nContent-Range: items 0-2097151/5242880\r\n\r\n", 0, 2097151,
       5242880, Kind::refused},
      // a 200 to a later range: the whole file comes on that connection
      {"HTTP/1.1 200 OK\r\nContent-Length: 5242880\r\n\r\n", 2097152, 4194303, 5242880, Kind::whole,
       5242879},
      {"HTTP/1.1 200 OK\r\nContent-Length: 2097152\r\n\r\n", 0, 2097151, 5242880, Kind::refused},
      {"HTTP/1.1 200 OK\r\nContent-Length: 2097152\r\n\r\n", 0, 2097151, 2097152, Kind::exact,
       2097151},
      {"HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n", 0, 0, 1, Kind::exact, 0},
      {"HTTP/1.1 503 Busy\r\nContent-Length: 2097152\r\n\r\n", 0, 2097151, 2097152, Kind::refused},
      {"HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */5\r\n\r\n", 0, 4, 5,
       Kind::refused},
      {"", 0, 0, 1, Kind::refused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.head);
    auto answer = readRangeAnswer(c.head, c.first, c.last, c.total);
    EXPECT_EQ(answer.kind, c.kind);
    if (c.kind == Kind::refused)
      EXPECT_FALSE(answer.why.empty());
    else
      EXPECT_EQ(answer.last, c.brings);
  }
}

}  // namespace
}  // namespace pimsor::net
