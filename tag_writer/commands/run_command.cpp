#include "commands/commands.h"
#include "core/messages.h"

namespace tw {

Result<WriteResult> run_command(const Arguments& args) {
    auto command = TW_TRY(args.command());
    if (!command) return fail(ErrorKind::usage, kCommandRequired);
    auto path = TW_TRY(args.track_path());
    if (!path) return fail(ErrorKind::usage, kTrackPathRequired);
    if (*command == "set-bpm") return set_bpm(*path, args);
    if (*command == "set-tags") return set_tags(*path, args);
    if (*command == "set-genre") return set_genre(*path, args);
    if (*command == "set-rating") return set_rating(*path, args);
    if (*command == "get") return get_values(*path);
    return fail(ErrorKind::usage, unsupported_command(*command));
}

}  // namespace tw
