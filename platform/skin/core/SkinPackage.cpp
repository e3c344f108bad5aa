/*
 * Unpacks a skin package, a zip archive held in memory, into a map from file name to content. The
 * limits are checked on the archive, the number of entries, each entry and the running total
 * before an entry's data is read. It is all or nothing: any failure throws SkinError and no
 * partial result is returned.
 */
#include "skin/SkinPackage.h"

#include <zip.h>

#include <algorithm>
#include <memory>

#include "skin/SkinDescription.h"

namespace skin {

// Folds only A to Z, whatever the locale. "Logo.PNG" and "logo.png" are equal in this order, as
// neither comes before the other.
bool Caseless::operator()(const std::string& a, const std::string& b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(x) < lower(y);
  });
}

SkinFiles ReadSkinPackage(std::string_view archive, const PackageLimits& limits) {
  if (archive.size() > limits.maxArchiveSize) throw SkinError("the skin package is too large");
  // libzip takes no bytes at all for a new, empty archive.
  if (archive.empty()) throw SkinError("the skin package is empty");
  zip_error_t error;
  zip_error_init(&error);
  // The zero leaves the buffer with the caller: libzip reads from `archive` itself, which must
  // stay in place until `zip` is gone.
  zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
  if (!source) {
    zip_error_fini(&error);
    throw SkinError("the skin package cannot be read");
  }
  zip_t* raw = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (!raw) {
    // A failed open leaves the source with the caller; after a successful one the archive owns it.
    zip_source_free(source);
    const std::string why = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw SkinError("the skin package is not a sound zip archive: " + why);
  }
  zip_error_fini(&error);
  const std::unique_ptr<zip_t, void (*)(zip_t*)> zip(raw, [](zip_t* z) { zip_discard(z); });

  const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
  if (count < 0 || static_cast<std::size_t>(count) > limits.maxEntries)
    throw SkinError("the skin package holds too many entries");

  SkinFiles files;
  std::size_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip.get(), i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE))
      throw SkinError("an entry of the skin package cannot be read");
    const std::string name = st.name;
    // Entries in folders, and the folders themselves, are passed over, though they still count
    // towards maxEntries.
    if (name.empty() || name.find_first_of("/\\") != std::string::npos) continue;
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
      throw SkinError("the skin package is encrypted");
    if (st.size > limits.maxEntrySize || total + st.size > limits.maxTotalSize)
      throw SkinError("an entry of the skin package is too large: " + name);
    const std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen_index(zip.get(), i, 0), zip_fclose);
    if (!file) throw SkinError("an entry of the skin package cannot be opened: " + name);
    // Read one byte more than the entry claims: a stated size that lies is
    // caught here, before anything large is held.
    std::string data(static_cast<std::size_t>(st.size) + 1, '\0');
    std::size_t got = 0;
    while (got < data.size()) {
      const zip_int64_t n = zip_fread(file.get(), data.data() + got, data.size() - got);
      if (n < 0) throw SkinError("an entry of the skin package is damaged: " + name);
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    // Catches both directions: a shorter entry ends early, a longer one fills the extra byte. For
    // a stated 10 bytes, only got == 10 passes.
    if (got != st.size) throw SkinError("an entry of the skin package is not the size it states: " + name);
    data.resize(got);
    total += got;
    if (!files.emplace(name, std::move(data)).second)
      throw SkinError("the skin package holds " + name + " twice");
  }
  return files;
}

}  // namespace skin
