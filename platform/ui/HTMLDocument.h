#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quor::platform {

// A link of a page: its text (blanks collapsed) and its address as the page wrote it.
struct HTMLLink {
  std::string text;
  std::string href;
};

// One control of a form: an input, a select (its chosen option's value), a text area or a button.
struct HTMLFormControl {
  std::string tag;   // "input", "select", "textarea", "button"
  std::string type;  // lower case; inputs without one are "text", buttons "submit"
  std::string name;
  std::string value;
  bool checked = false;
  bool disabled = false;
};

struct HTMLForm {
  std::string name;
  std::string id;
  std::string action;  // as written; empty means the page's own address
  std::string method;  // "get" or "post"
  std::vector<HTMLFormControl> controls;
};

// How much of a page is read; what lies beyond is left out. A page from outside can be built to
// make a reader's work grow faster than its size: these bounds keep reading linear in the page.
struct HTMLReadLimits {
  // Attributes kept per element (real pages use a handful; the rest of an element's are dropped).
  std::size_t attributesPerElement = 64;
  // Elements read; the page ends after the last one.
  std::size_t elements = 20000;
  // Elements nested deeper are left out with what they hold.
  std::size_t depth = 128;
  // Bytes of text kept for one title, link, option or text area.
  std::size_t elementText = 4096;
};

// What the web view keeps of a page: its title, its text, its links and forms, and its scripts,
// which never run. Any bytes give a document, at worst an empty one. The page's markup is first
// read by a tokeniser of our own, in one pass and within HTMLReadLimits, into plain markup (every
// tag written out whole, comments dropped, no "<" left in text); libxml2's forgiving HTML parser
// (no network, no entity loading) then builds the tree from that, so it never sees a tag with
// more attributes than the limit.
struct HTMLDocument {
  std::string title;
  // The visible text, blanks collapsed (scripts, styles and the title left out).
  std::string text;
  // The address of the page's base element, when it has one.
  std::optional<std::string> baseHref;
  std::vector<HTMLLink> links;
  std::vector<HTMLForm> forms;
  // Every script of the page: inline script texts, external scripts (as "src:" and the address)
  // and event-handler attributes. Kept to be recognised, never run.
  std::vector<std::string> scripts;
  // The form that the page's only script submits on load, when that is all the page's script
  // does and the page holds that one form alone (a self-submitting form).
  std::optional<std::size_t> submitsFormOnLoad;

  // `charset` is the reply's declared character set, if any (else the page's own declaration).
  // Pages in UTF-16 or UTF-32 are read after conversion to UTF-8; other character sets must keep
  // markup characters in ASCII, as every one the web uses does.
  static HTMLDocument parseHTML(const std::string& html, const std::optional<std::string>& charset = std::nullopt,
                                const HTMLReadLimits& limits = {});
  // A plain-text reply: its text, no title.
  static HTMLDocument plainText(const std::string& text);

  // The successful controls of a form as name-value pairs, in document order (what a submission
  // sends): enabled and named; checkboxes and radio buttons only when checked; no buttons or files.
  static std::vector<std::pair<std::string, std::string>> formData(const HTMLForm& form);
  // Name-value pairs as application/x-www-form-urlencoded text.
  static std::string urlEncodedFormData(const std::vector<std::pair<std::string, std::string>>& pairs);

  // The title, else the start of the text: what a dump shows of the page.
  std::string shortText(std::size_t maxCharacters = 60) const;
};

}  // namespace quor::platform
