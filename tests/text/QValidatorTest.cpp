/*
 * Checks the rules for account and checkout fields with tables of inputs and expected results:
 * email syntax, password policy, phone numbers by country and the Brazilian CPF number. Most tests
 * call a static function and compare what it returns. The password tests also read the Error that
 * the call fills in, and the live phone test hands over a text field whose text and caret the call
 * rewrites. In that test each step starts from the state the previous one left, so its order
 * matters.
 */
#include <gtest/gtest.h>

#include "platform/ui/TextField.h"
#include "tests/support/QuorTest.h"
#include "text/QFormatter.h"
#include "text/QValidator.h"

namespace quor {
namespace {

class QValidatorTest : public testing::QuorTest {};

TEST_F(QValidatorTest, EmailSyntax) {
  struct Case {
    std::optional<std::string> email;
    bool valid;
  };
  // An absent address and an empty one are both invalid, so a form cannot treat a blank email as
  // passed.
  const Case cases[] = {
      {"jo@example.au", true},      {"first.last+tag@mail-host.example.com", true},
      {"jo..x@example.com", false},                               // two points in a row anywhere
      {"jo@example..com", false},   {"jo@example.abcde", false},  // five-letter top-level part
      {"jo.example.com", false},                                  // no "@"
      {std::nullopt, false},        {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(QValidator::isValidEmail(c.email), c.valid) << c.email.value_or("(absent)");
}

TEST_F(QValidatorTest, PasswordPolicyBitsAndMessages) {
  struct Case {
    std::optional<std::string> password;
    std::string username;
    long code;  // 0: valid
    std::string message;
  };
  // The code is a sum of bits. The space in "abc def12" is an unsupported character (4) and also
  // sets 16, giving 20, and the message for 16 is the one shown. Runs count from three, so the
  // double "o" and "s" in "Good1Pass!" pass. The long password has 33 characters, one over the
  // limit, and shares code 1 with the short ones, but the message tells them apart.
  const Case cases[] = {
      {"Good1Pass!", "someone@example.com", 0, ""},
      {"aaaBc1234", "", 8, "3 or more identical consecutive characters not allowed."},
      {"abc def12", "", 20, "Password cannot contain spaces or a portion of your username."},
      {"abc^def12", "", 4, "Supported special characters include: ! @ # $ % & * ? "},
      {"AaAbc123", "", 0, ""},   // upper and lower case of one letter make no run
      {"Ünïcødé12", "", 0, ""},  // letters of any script are allowed
      {"ab1", "", 1, "Password must contain at least 6 characters."},
      {"abcdefghij0123456789klmnopqrstuvw", "", 1, "Password must not contain more than 32 characters."},
      {std::nullopt, "", 1, ""},
  };
  for (const auto& c : cases) {
    // A new Error for each case keeps bits from an earlier password out of this one's code.
    platform::Error error;
    const bool valid = QValidator::isValidPassword(c.password, c.username, &error);
    EXPECT_EQ(valid, c.code == 0) << c.password.value_or("(absent)");
    if (c.code != 0) {
      EXPECT_EQ(error.code(), c.code) << c.password.value_or("(absent)");
      EXPECT_EQ(error.domain(), kQPasswordRuleErrorDomain);
      EXPECT_TRUE(error.userInfo().empty());
    }
    // The message function takes a plain string, so the absent password cannot be passed to it.
    // Valid passwords are skipped here too; the check after the loop covers their empty message.
    if (c.password && !c.message.empty()) {
      EXPECT_EQ(QValidator::validationQXOAccountPassword(c.username)(*c.password), c.message) << *c.password;
    }
  }
  EXPECT_EQ(QValidator::validationQXOAccountPassword("x@y.com")("Good1Pass!"), "");
}

// Every five-character piece of the user name counts, the one ending at its last character
// and the single piece of a five-character name included.
TEST_F(QValidatorTest, UserNamePieces) {
  struct Case {
    std::string username;
    std::string password;
    bool piece;
  };
  // A nine-character name has five pieces, starting at positions 0 to 4, so "efghi" is the last.
  // "abcdef" has two, and "11bcdef1" contains only the second. A loop that stopped one position
  // early would miss both of these.
  const Case cases[] = {
      {"abcdefghi", "xxabcdexx", true},                                      // first five
      {"abcdefghi", "xxefghixx", true},                                      // last five
      {"abcdefghi", "xxcdefgxx", true},                                      // middle
      {"abcdef", "11bcdef1", true},                                          // six characters: the piece at 1 too
      {"abcde", "1abcde1", true},                                            // exactly five
      {"abcd", "1abcd1", false},                                             // shorter than a piece
      {"", "anything", false},          {"abcdefghi", "ABCDEFGHI1", false},  // case counts
  };
  for (const auto& c : cases) {
    // The piece length is given here, whereas isValidPassword below receives none and must apply
    // the same five by itself.
    EXPECT_EQ(QValidator::hasSubstringOfString(c.username, c.password, 5), c.piece)
        << c.username << " / " << c.password;
    platform::Error error;
    // The return value is ignored because a password may fail for other reasons as well; just the
    // bit for user name pieces is compared.
    QValidator::isValidPassword(c.password, c.username, &error);
    EXPECT_EQ((error.code() & QPasswordFailureUserNamePiece) != 0, c.piece) << c.username << " / " << c.password;
  }
  EXPECT_EQ(QValidator::validationQXOAccountPassword("jo.smith@x.com")("Pw1h@x.com"),
            "Password cannot contain spaces or a portion of your username.");
}

TEST_F(QValidatorTest, PhoneChecksByCountry) {
  struct Case {
    std::string text;
    std::string country;
    bool valid;
  };
  // US and CA want ten digits after an optional leading 1, and neither the area code nor the next
  // group may start with 1, so "2121550123" fails. AU accepts a 61 prefix or a missing leading
  // zero. FR rejects the same "1125550123" as US, while BR takes as few as two digits but not
  // seventeen. Blank text is invalid in the three countries tried.
  const Case cases[] = {
      {"+12125550123", "US", true},
      {"12125550123", "CA", true},
      {"212-555-0123", "US", true},
      {"1125550123", "US", false},
      {"2121550123", "US", false},
      {"212555012", "US", false},
      {"61412345678", "AU", true},
      {"412345678", "AU", true},
      {"(02) 9876-5432", "AU", true},
      {"0012345678", "AU", false},
      {"2125550123", "FR", true},
      {"1125550123", "FR", false},
      {"12", "BR", true},
      {"12345678901234567", "BR", false},
      {"   ", "US", false},
      {"", "BR", false},
      {" \t", "AU", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QValidator::isPhoneNumberFieldValid(c.text, c.country), c.valid) << c.text << " " << c.country;
  }
  EXPECT_FALSE(QValidator::isPhoneNumberFieldValid(std::nullopt, "US"));
}

TEST_F(QValidatorTest, PhoneFormatting) {
  struct Case {
    std::string text;
    std::string country;
    std::string formatted;
  };
  // AU numbers starting 04 group as 4-3-3, and a nine-digit number starting with 4 gets its zero
  // back first. Other AU numbers group as (2) 4-4, and a 61 prefix is not removed: "+61
  // (0)2.98,76" has digits 61029876 and becomes "(61) 0298-76". A separator appears only once a
  // digit follows it, so "0412" stays bare. AU and US drop digits after the tenth; BR keeps plain
  // digits.
  const Case cases[] = {
      {"0412345678", "AU", "0412-345-678"},
      {"0298765432", "AU", "(02) 9876-5432"},
      {"412345678", "AU", "0412-345-678"},
      {"0412", "AU", "0412"},
      {"04123", "AU", "0412-3"},
      {"02", "AU", "02"},
      {"0298765", "AU", "(02) 9876-5"},
      {"+61 (0)2.98,76", "AU", "(61) 0298-76"},
      {"041234567899", "AU", "0412-345-678"},
      {"2125550123", "US", "212-555-0123"},
      {"212555", "US", "212-555"},
      {"21255", "CA", "212-55"},
      {"(212) 555-0123 99", "US", "212-555-0123"},
      {"", "US", ""},
      {"12-34 a5", "BR", "12345"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QValidator::formattedPhoneNumber(c.text, c.country), c.formatted) << c.text << " " << c.country;
  }
  EXPECT_TRUE(QValidator::phoneNumberField("2125550123", "US", "212-555-0123"));
}

TEST_F(QValidatorTest, LivePhoneFormattingKeepsTheCaret) {
  platform::TextField field;
  // Sends one key at the caret, as typing would. The call returns false after updating the field
  // itself, so a caller that also inserted the key would enter it twice.
  auto type = [&](const std::string& key, const std::string& country) {
    EXPECT_FALSE(QValidator::formatPhoneNumberBasedonLocale(field, key, field.selectedRange(), country));
  };
  for (char digit : std::string("21255501234")) type(std::string(1, digit), "US");  // the 11th is dropped
  EXPECT_EQ(field.text(), "212-555-0123");
  // The caret counts separators: ten digits and two hyphens put it at 12.
  EXPECT_EQ(field.selectedRange(), (platform::TextRange{12, 0}));

  // Deleting the last digit, then a separator (the digit in front of it goes instead).
  EXPECT_FALSE(QValidator::formatPhoneNumberBasedonLocale(field, "", platform::TextRange{11, 1}, "US"));
  EXPECT_EQ(field.text(), "212-555-012");
  EXPECT_EQ(field.selectedRange(), (platform::TextRange{11, 0}));
  field.setText("212-5");
  // The range covers just the hyphen in "212-5". Removing only that would leave the digits 2125,
  // which format straight back to "212-5", so the deletion would seem to do nothing. Instead the 2
  // at index 2 goes and the caret moves to its place.
  EXPECT_FALSE(QValidator::formatPhoneNumberBasedonLocale(field, "", platform::TextRange{3, 1}, "US"));
  EXPECT_EQ(field.text(), "215");
  EXPECT_EQ(field.selectedRange(), (platform::TextRange{2, 0}));

  // Australian mobile numbers and the longer global numbers.
  field.setText("");
  // Each digit goes in at the caret the previous step left. A caret that failed to move past a new
  // hyphen would scramble the later digits, so the final text checks the steps in between as well.
  for (char digit : std::string("0412345678")) type(std::string(1, digit), "AU");
  EXPECT_EQ(field.text(), "0412-345-678");
  field.setText("");
  // Twelve digits all stay for BR, where the US field above dropped its eleventh.
  for (char digit : std::string("551199998888")) type(std::string(1, digit), "BR");
  EXPECT_EQ(field.text(), "551199998888");  // more than ten digits show unformatted
}

TEST_F(QValidatorTest, CpfCheckAndFormat) {
  // The last two digits are checks. Weighting 123456789 by 10 down to 2 gives 210, remainder 1
  // modulo 11, and a remainder below 2 gives 0. Weighting those nine digits and the 0 by 11 down
  // to 2 gives 255, remainder 2, so the second digit is 11 - 2 = 9.
  EXPECT_TRUE(QValidator::isCPFValid("12345678909"));
  EXPECT_TRUE(QValidator::isCPFValid("52998224725"));
  EXPECT_FALSE(QValidator::isCPFValid("12345678900"));  // wrong check digit
  // Eleven ones satisfy the check-digit arithmetic, so repeated digits need a rule of their own.
  EXPECT_FALSE(QValidator::isCPFValid("11111111111"));  // all equal
  EXPECT_FALSE(QValidator::isCPFValid("1234567890"));
  EXPECT_FALSE(QValidator::isCPFValid("123456789090"));
  EXPECT_FALSE(QValidator::isCPFValid(std::nullopt));
  // A single character does not count as all equal; it takes a repeat.
  EXPECT_FALSE(QValidator::isAllCharactersEqual("7"));
  EXPECT_TRUE(QValidator::isAllCharactersEqual("777"));

  EXPECT_EQ(QFormatter::formatCPF("12345678909"), "123.456.789-09");
  // As with phone numbers, a separator waits for the digit after it, so partial input never ends
  // in one.
  EXPECT_EQ(QFormatter::formatCPF("123"), "123");
  EXPECT_EQ(QFormatter::formatCPF("1234"), "123.4");
  EXPECT_EQ(QFormatter::formatCPF("123456789"), "123.456.789");
  // Extra digits are kept, unlike in phone formatting: groups of three continue, joined by hyphens
  // after the ninth digit.
  EXPECT_EQ(QFormatter::formatCPF("123456789012345"), "123.456.789-012-345");
  EXPECT_EQ(QFormatter::formatCPF(""), "");
}

}  // namespace
}  // namespace quor
