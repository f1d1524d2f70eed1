// Feeds arbitrary bytes to the web view's page reader, as HTML with and without a declared
// character set and within small reading limits, and checks what it promises of any input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/ui/HTMLDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (const auto& charset : {std::optional<std::string>{}, std::optional<std::string>{"iso-8859-1"}}) {
    const auto doc = quor::platform::HTMLDocument::parseHTML(bytes, charset);
    if (doc.submitsFormOnLoad && (*doc.submitsFormOnLoad >= doc.forms.size() || doc.scripts.size() != 1)) std::abort();
    for (const auto& form : doc.forms) {
      if (form.method != "get" && form.method != "post") std::abort();
      (void)quor::platform::HTMLDocument::urlEncodedFormData(quor::platform::HTMLDocument::formData(form));
    }
    (void)doc.shortText();
  }
  // Small limits reach every bound (attributes, elements, depth, text) on short inputs.
  quor::platform::HTMLReadLimits tiny;
  tiny.attributesPerElement = 2;
  tiny.elements = 8;
  tiny.depth = 3;
  tiny.elementText = 5;
  const auto bounded = quor::platform::HTMLDocument::parseHTML(bytes, std::nullopt, tiny);
  for (const auto& link : bounded.links)
    if (link.text.size() > tiny.elementText) std::abort();
  return 0;
}
