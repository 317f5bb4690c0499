// The example notify.conf every notify.conf test starts from, as a lab
// writes it.
#pragma once

namespace notify_test {

inline constexpr char kExample[] = R"([desktop]
events = halted, link-lost, ended

[hook]
command = /home/lab/bin/on-telvorant-event
events = all

[mail]
url = smtps://mail.lab.example:465
from = station-3@lab.example
to = cells@lab.example, oncall@lab.example
user = station-3
password = p#ss word=1
events = ended, halted, link-lost, not-written
)";


}  // namespace notify_test
