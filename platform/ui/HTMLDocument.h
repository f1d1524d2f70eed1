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

// What the web view keeps of a page: its title, its text, its links and forms, and its scripts,
// which never run. Read from HTML with libxml2's forgiving HTML parser (no network, no entity
// loading); any bytes give a document, at worst an empty one.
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
  static HTMLDocument parseHTML(const std::string& html, const std::optional<std::string>& charset = std::nullopt);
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
