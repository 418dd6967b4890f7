#include "shell/updater/server_check_reply.h"

#include "shell/boot/number_text.h"
#include "shell/boot/text_split.h"

namespace Coldfix {

std::variant<ServerCheckReply, ReplyError> ParseServerCheckReply(std::string_view body) {
    auto fields = SplitDroppingEmpty(body, '@');
    if (fields.size() < 4) {
        return ReplyError{"server check reply has " + std::to_string(fields.size()) +
                          " fields, at least 4 expected"};
    }
    if (fields.size() == 5) {
        return ReplyError{"server check reply names a package without its description"};
    }
    ServerCheckReply reply;
    auto closed = ParseBool(fields[0]);
    if (!closed) return ReplyError{"server check reply: closed flag is not True or False"};
    auto time = ParseDouble(fields[1]);
    if (!time) return ReplyError{"server check reply: server time is not a number"};
    auto real_name = ParseBool(fields[3]);
    if (!real_name) return ReplyError{"server check reply: real-name flag is not True or False"};
    reply.closed = *closed;
    reply.serverTimeSpanSeconds = *time;
    reply.mainVersionItem = UpdateFileItem(RemoveCrLfPairs(fields[2]));
    reply.isRealNameAuthentication = *real_name;
    if (fields.size() >= 6) {
        if (!IsPlainFileName(reply.mainVersionItem.package_file_name())) {
            return ReplyError{"server check reply offers a package whose name is not a plain "
                              "file name"};
        }
        reply.packageOffer = ServerCheckReply::PackageOffer{std::string(fields[4]),
                                                            std::string(fields[5])};
    }
    return reply;
}

}  // namespace Coldfix
