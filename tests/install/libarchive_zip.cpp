// Writes a ZIP archive with libarchive the way a streaming producer does:
// no entry's size is given before its data, so libarchive writes ZIP64
// fields and data descriptors even for small entries.
//   libarchive_zip LEVEL ARCHIVE ENTRY...
#include <archive.h>
#include <archive_entry.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  std::unique_ptr<archive, int (*)(archive*)> out(archive_write_new(), archive_write_free);
  const std::string level = std::string("zip:compression-level=") + argv[1];
  if (archive_write_set_format_zip(out.get()) != ARCHIVE_OK ||
      archive_write_set_options(out.get(), level.c_str()) != ARCHIVE_OK ||
      archive_write_open_filename(out.get(), argv[2]) != ARCHIVE_OK)
    return 1;
  for (int i = 3; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    const std::string data{std::istreambuf_iterator<char>(in), {}};
    std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(),
                                                                   archive_entry_free);
    archive_entry_set_pathname(entry.get(), argv[i]);
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    if (archive_write_header(out.get(), entry.get()) != ARCHIVE_OK) return 1;
    if (!data.empty() &&
        archive_write_data(out.get(), data.data(), data.size()) != la_ssize_t(data.size()))
      return 1;
  }
  return archive_write_close(out.get()) == ARCHIVE_OK ? 0 : 1;
}
