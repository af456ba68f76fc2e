// Names of download requests and their completion notices.
#pragma once

class NotiConst {
public:
    static constexpr const char* UPDATE_DOWNLOAD = "UpdateDownload";
    static constexpr const char* UPDATE_PROGRESS = "UpdateProgress";  // declared; never sent
    static constexpr const char* UPDATE_ERROR = "UPDATE_ERROR";
    static constexpr const char* LOAD_IMG = "LOAD_IMG";  // declared; not used by the shell
};
