// Event codes of connection events; message events carry the message id instead.
#pragma once

namespace GameWork {

struct Protocal {
    static constexpr int Connect = 10001;
    static constexpr int Disconnect = 10002;  // closed for a reason other than an error
    static constexpr int Exception = 10003;   // closed because of an error
};

}  // namespace GameWork
