// Texts of the socket error codes that the start-up messages show.
#pragma once

namespace tw::bacnet {

// The text of a code of the classic socket-error numbering (10004 ...
// 11004); "unknown" for any other code.
const char* SocketErrorText(int code);

}  // namespace tw::bacnet
