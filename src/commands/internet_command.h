// File > Open Image from Internet: a picture fetched from an HTTP, HTTPS or FTP address into the
// work folder and opened.
#pragma once

#include <string>

#include "commands/command_table.h"

namespace brm {

// Asks for the site and the file, fetches it, keeps it in the work folder (asking before one of
// that name is replaced) and opens it; every failure is reported.
void OpenImageFromInternet(TCommandHost& host);

// Sets the download limits from the settings "DownloadLimitMB" (the size cap, 256 MB unless
// set) and "FtpTimeLimitSeconds" (the overall time of an FTP transfer, 300 s unless set).
void ApplyDownloadSettings(const TCommandHost& host);

// The name a download is kept under: the last part of the typed name; empty for "." and "..".
std::string LocalNameOfDownload(const std::string& typedName);

}  // namespace brm
