// Mail through a test server on 127.0.0.1: the message with its headers and
// text reaching every recipient with the login, a refused login and a server
// that never answers each a failure that says why.
#include "notify/mail_delivery.h"

#include <gtest/gtest.h>

#include "tests/notify/smtp_test_server.h"

namespace {

using namespace std::chrono_literals;

// Gives a complete mail way with a login and two recipients. The expected headers, login and
// recipients in the first test repeat these literals, so a change here has to be made there as
// well.
MailWay TestMail(const std::string& url) {
  MailWay mail;
  mail.configured = true;
  mail.url = url;
  mail.from = "station-3@lab.example";
  mail.to = {"cells@lab.example", "oncall@lab.example"};
  mail.user = "station-3";
  mail.password = "s3cret pass";
  mail.events = kAllNoticeEvents;
  return mail;
}

// The value of header `name` in a message, empty when it has none.
std::string Header(const std::string& message, const std::string& name) {
  // The separator belongs to the match, and the comparison starts at a line's first byte, so a
  // name inside another header's value is not found.
  const std::string start = name + ": ";
  // The blank line ends the search, so a body line such as "Event: ended" is never taken for a
  // header. In "To: a\r\n\r\nx" the blank line is found at 5; after the only header `at` is 7 and
  // the loop ends.
  for (size_t at = 0; at < message.find("\r\n\r\n");) {
    const size_t end = message.find("\r\n", at);
    if (message.compare(at, start.size(), start) == 0) {
      return message.substr(at + start.size(), end - at - start.size());
    }
    at = end + 2;
  }
  return {};
}

TEST(MailDeliveryTest, TheNoticeReachesEveryRecipientWithItsHeaders) {
  // The tests that send call this before their first SendNoticeMail; those that only build a
  // message or look at a URL do without it.
  InitMailDelivery();
  smtp_test::Server server(smtp_test::Behaviour::kAccept);
  const std::string text = "profile \"Lab A\", channel3, data file /data/cell 03.tlv: run ended";
  const DeliveryResult result =
      SendNoticeMail(TestMail(server.Url()), {NoticeEvent::kEnded, 3, text, 1}, {5s, 20s});
  ASSERT_TRUE(result.delivered) << result.reason;
  // Fatal on purpose: front() on an empty list would be undefined.
  ASSERT_TRUE(server.WaitForMessages(1));
  const smtp_test::Message message = server.Messages().front();
  EXPECT_EQ(message.from, "station-3@lab.example");
  EXPECT_EQ(message.recipients,
            (std::vector<std::string>{"cells@lab.example", "oncall@lab.example"}));
  EXPECT_EQ(message.user, "station-3");
  EXPECT_EQ(message.password, "s3cret pass");
  EXPECT_EQ(Header(message.data, "From"), "station-3@lab.example");
  EXPECT_EQ(Header(message.data, "To"), "cells@lab.example, oncall@lab.example");
  EXPECT_EQ(Header(message.data, "Subject"), "Telvorant: " + text);
  // The pattern's own ^ and $ make the partial match cover the whole value. Day and time need two
  // digits each, so "05" passes and "5" does not.
  EXPECT_TRUE(testing::internal::RE::PartialMatch(
      Header(message.data, "Date"),
      testing::internal::RE("^[A-Z][a-z][a-z], [0-9][0-9] [A-Z][a-z][a-z] [0-9]{4} "
                            "[0-9][0-9]:[0-9][0-9]:[0-9][0-9] [-+][0-9]{4}$")))
      << Header(message.data, "Date");
  // Only the ending is fixed, because the part before it has to differ from mail to mail, as the
  // next test demands.
  EXPECT_TRUE(Header(message.data, "Message-ID").ends_with("@lab.example>"));
  const std::string body = message.data.substr(message.data.find("\r\n\r\n") + 4);
  EXPECT_EQ(body.substr(0, body.find("\r\n")), text);
  EXPECT_NE(body.find("Event: ended\r\n"), std::string::npos);
}

TEST(MailDeliveryTest, TwoMailsHaveTheirOwnMessageIdsAndAMergedOneSaysSo) {
  const MailWay mail = TestMail("smtp://127.0.0.1:25");
  // Nothing is sent here, so no server has to listen at the URL. Both messages get the same last
  // argument, 0, so their ids cannot owe their difference to it.
  const std::string one = NoticeMailMessage(mail, {NoticeEvent::kHalted, 2, "halted", 1}, 0);
  const std::string two = NoticeMailMessage(mail, {NoticeEvent::kHalted, 2, "halted", 3}, 0);
  EXPECT_NE(Header(one, "Message-ID"), Header(two, "Message-ID"));
  // A count of 3 adds the suffix; with a count of 1, as in the test above, the subject is the bare
  // text.
  EXPECT_EQ(Header(two, "Subject"), "Telvorant: halted (3 such notices within a minute)");
  // A file name beyond ASCII travels encoded in the subject.
  const std::string named =
      NoticeMailMessage(mail, {NoticeEvent::kEnded, 1, "Zelle \xC3\xA4.tlv", 1}, 0);
  // Header() returns the raw value without decoding it, so the expectation is the MIME encoded
  // word itself, marked as UTF-8 in base64.
  EXPECT_EQ(Header(named, "Subject"), "=?UTF-8?B?VGVsdm9yYW50OiBaZWxsZSDDpC50bHY=?=");
}

TEST(MailDeliveryTest, ARefusedLoginAndASilentServerFailWithTheirReason) {
  InitMailDelivery();
  smtp_test::Server refusing(smtp_test::Behaviour::kRefuseLogin);
  const DeliveryResult refused =
      SendNoticeMail(TestMail(refusing.Url()), {NoticeEvent::kTest, 0, "t", 1}, {5s, 20s});
  EXPECT_FALSE(refused.delivered);
  EXPECT_NE(refused.reason.find("Login denied"), std::string::npos) << refused.reason;
  // The sender writes this reason to the log, so the password must not be part of it.
  EXPECT_EQ(refused.reason.find("s3cret"), std::string::npos);
  EXPECT_TRUE(refusing.Messages().empty());

  smtp_test::Server silent(smtp_test::Behaviour::kSilent);
  // Only the second limit is short, 500 ms instead of 20 s: it ends the wait for a server that
  // never answers.
  const DeliveryResult unanswered =
      SendNoticeMail(TestMail(silent.Url()), {NoticeEvent::kTest, 0, "t", 1}, {5s, 500ms});
  EXPECT_FALSE(unanswered.delivered);
  EXPECT_NE(unanswered.reason.find("timed out"), std::string::npos) << unanswered.reason;
}

TEST(MailDeliveryTest, APasswordForAnotherMachineWaitsForEncryption) {
  struct Case {
    const char* url;
    const char* user;
    bool needsTls;
  };
  const Case cases[] = {
      {"smtp://mail.lab.example:587", "station-3", true},
      {"smtp://192.168.1.20", "station-3", true},
      {"smtp://127.0.0.1.example.org", "station-3", true},
      {"smtps://mail.lab.example:465", "station-3", false},
      {"smtp://mail.lab.example", "", false},
      {"smtp://127.0.0.1:2525", "station-3", false},
      {"smtp://localhost", "station-3", false},
      {"smtp://[::1]:25/", "station-3", false},
      {"smtp://[::ffff:127.0.0.1]:25", "station-3", false},
      {"smtp://[::ffff:10.0.0.1]:25", "station-3", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    MailWay mail = TestMail(c.url);
    // The password from TestMail stays set, so the case with an empty user shows that the user
    // name alone decides whether there is a login.
    mail.user = c.user;
    EXPECT_EQ(LoginNeedsTls(mail), c.needsTls);
  }
}

}  // namespace
