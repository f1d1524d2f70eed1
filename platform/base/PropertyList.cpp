/*
 * Translates property lists to and from JSON values by walking the tree recursively, with libplist
 * doing the parsing and serializing. Data and dates go through the helpers of Json.h. One node
 * that cannot be converted, or nesting deeper than 512 levels, fails the whole conversion instead
 * of dropping a part silently. The file methods combine these conversions with AtomicFile.
 */
#include "platform/base/PropertyList.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>

#include <plist/plist.h>

#include "platform/base/AtomicFile.h"
#include "platform/base/Json.h"

namespace quor::platform {

namespace {

// Property-list dates count from 2001-01-01 UTC.
constexpr double kEpochOffset = 978307200.0;

// Freeing a node frees its children too, so only a root or a container still being built needs an
// owner.
struct PlistFree {
  void operator()(plist_t p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// Borrows `node`; the caller keeps the tree. A null node, which a failed parse leaves as root,
// gives an absent result. The depth limit bounds the recursion on deeply nested input.
std::optional<nlohmann::json> toJson(plist_t node, int depth) {
  if (!node || depth > 512) return std::nullopt;
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t v = 0;
      plist_get_bool_val(node, &v);
      return nlohmann::json(v != 0);
    }
    case PLIST_UINT: {
      // libplist keeps every integer as 64 bits; negative values come back in two's complement.
      uint64_t v = 0;
      plist_get_uint_val(node, &v);
      // For example, a stored 2^64 - 1 comes out as -1.
      return nlohmann::json(static_cast<int64_t>(v));
    }
    case PLIST_REAL: {
      double v = 0;
      plist_get_real_val(node, &v);
      return nlohmann::json(v);
    }
    case PLIST_STRING: {
      char* s = nullptr;
      plist_get_string_val(node, &s);
      if (!s) return std::nullopt;
      std::string value(s);
      std::free(s);
      return nlohmann::json(value);
    }
    case PLIST_DATA: {
      char* d = nullptr;
      uint64_t n = 0;
      plist_get_data_val(node, &d, &n);
      // Built with the explicit length, since data may contain zero bytes.
      std::string bytes = d ? std::string(d, static_cast<size_t>(n)) : std::string();
      std::free(d);
      return jsonData(bytes);
    }
    case PLIST_DATE: {
      int32_t sec = 0, usec = 0;
      plist_get_date_val(node, &sec, &usec);
      // Moves the date to the 1970 epoch: 0 s and 500000 us become 978307200.5.
      return jsonDate(static_cast<double>(sec) + usec / 1e6 + kEpochOffset);
    }
    case PLIST_ARRAY: {
      nlohmann::json out = nlohmann::json::array();
      uint32_t n = plist_array_get_size(node);
      for (uint32_t i = 0; i < n; ++i) {
        auto item = toJson(plist_array_get_item(node, i), depth + 1);
        if (!item) return std::nullopt;
        out.push_back(std::move(*item));
      }
      return out;
    }
    case PLIST_DICT: {
      nlohmann::json out = nlohmann::json::object();
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      if (!it) return std::nullopt;
      std::optional<nlohmann::json> result = out;
      for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(node, it, &key, &value);
        // A null key marks the end of the dictionary. The key is a copy to be freed here, while
        // the value still belongs to the tree.
        if (!key) break;
        std::string k(key);
        std::free(key);
        auto item = toJson(value, depth + 1);
        if (!item) {
          result = std::nullopt;
          // Leaves the loop rather than the function, so that the iterator below is still freed.
          break;
        }
        (*result)[k] = std::move(*item);
      }
      std::free(it);
      return result;
    }
    default:
      return std::nullopt;  // keys out of place, UIDs: not a property list we read
  }
}

// Returns a new tree that the caller must free or attach to a parent, or null when something in
// `v` cannot be converted.
plist_t fromJson(const nlohmann::json& v, int depth) {
  if (depth > 512) return nullptr;
  if (auto bytes = jsonDataBytes(v)) return plist_new_data(bytes->data(), bytes->size());
  // Must come before the switch: a date is a JSON object and would otherwise be written as a
  // dictionary.
  if (auto seconds = jsonDateSeconds(v)) {
    // Rounding to whole microseconds first keeps the fraction below one second: 0.9999999 s after
    // 2001 becomes 1 s and 0 us, not 0 s and 1000000 us. The floor keeps it non-negative before
    // 2001: -0.25 s becomes -1 s and 750000 us.
    double micros = std::round((*seconds - kEpochOffset) * 1e6);
    double whole = std::floor(micros / 1e6);
    // Converting an out-of-range double to int32_t is undefined. The negated form also rejects
    // NaN, for which both comparisons are false.
    if (!(whole >= std::numeric_limits<int32_t>::min() && whole <= std::numeric_limits<int32_t>::max())) return nullptr;
    return plist_new_date(static_cast<int32_t>(whole), static_cast<int32_t>(micros - whole * 1e6));
  }
  switch (v.type()) {
    case nlohmann::json::value_t::boolean:
      return plist_new_bool(v.get<bool>() ? 1 : 0);
    case nlohmann::json::value_t::number_integer:
      // The reverse of the cast in toJson: -1 is passed as 2^64 - 1.
      return plist_new_uint(static_cast<uint64_t>(v.get<int64_t>()));
    case nlohmann::json::value_t::number_unsigned:
      return plist_new_uint(v.get<uint64_t>());
    case nlohmann::json::value_t::number_float:
      return plist_new_real(v.get<double>());
    case nlohmann::json::value_t::string:
      return plist_new_string(v.get_ref<const std::string&>().c_str());
    case nlohmann::json::value_t::array: {
      // Owned while it is filled, so an early return frees the items added so far. Appending hands
      // an item over to the array, and release() then hands the array to the caller.
      PlistPtr arr(plist_new_array());
      for (const auto& e : v) {
        plist_t item = fromJson(e, depth + 1);
        if (!item) return nullptr;
        plist_array_append_item(arr.get(), item);
      }
      return arr.release();
    }
    case nlohmann::json::value_t::object: {
      PlistPtr dict(plist_new_dict());
      for (auto it = v.begin(); it != v.end(); ++it) {
        plist_t item = fromJson(it.value(), depth + 1);
        if (!item) return nullptr;
        plist_dict_set_item(dict.get(), it.key().c_str(), item);
      }
      return dict.release();
    }
    default:
      // JSON null ends here and makes the whole write fail.
      return nullptr;
  }
}

}  // namespace

std::optional<nlohmann::json> PropertyList::read(std::string_view bytes) {
  // libplist takes a 32-bit length, so a larger size would be cut by the cast below.
  if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  plist_t root = nullptr;
  plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  PlistPtr owned(root);
  return toJson(root, 0);
}

std::optional<std::string> PropertyList::write(const nlohmann::json& value, Format format) {
  PlistPtr root(fromJson(value, 0));
  if (!root) return std::nullopt;
  char* out = nullptr;
  uint32_t size = 0;
  if (format == Format::Xml) {
    plist_to_xml(root.get(), &out, &size);
  } else {
    plist_to_bin(root.get(), &out, &size);
  }
  if (!out) return std::nullopt;
  std::string result(out, size);
  if (format == Format::Xml) {
    // The buffer was allocated by libplist and goes back through the function that matches its
    // format.
    plist_to_xml_free(out);
  } else {
    plist_to_bin_free(out);
  }
  return result;
}

std::optional<nlohmann::json> PropertyList::readFile(const std::filesystem::path& path) {
  auto bytes = AtomicFile::read(path);
  if (!bytes) return std::nullopt;
  return read(*bytes);
}

bool PropertyList::writeFile(const std::filesystem::path& path, const nlohmann::json& value, Format format,
                             std::optional<mode_t> mode) {
  // Converted in full before the file is touched, so an unsupported value leaves it as it was.
  auto bytes = write(value, format);
  return bytes && AtomicFile::write(path, *bytes, mode);
}

}  // namespace quor::platform
