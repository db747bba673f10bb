// The status line on macOS: encoded by NSJSONSerialization (compact, no
// options) and written through NSFileHandle. Built with ARC.
#import <Foundation/Foundation.h>

#include "emit.h"
#include "platform_output.h"

namespace picker {

namespace {
NSString* ns_string(const std::string& text) {
    return [[NSString alloc] initWithBytes:text.data() length:text.size() encoding:NSUTF8StringEncoding];
}
}  // namespace

std::optional<std::string> encode_line(const StatusRecord& record) {
    @autoreleasepool {
        NSMutableDictionary* object = [NSMutableDictionary dictionary];
        NSString* status = ns_string(std::string(status_text(record.status)));
        object[@"status"] = status;
        if (record.path) {
            NSString* path = ns_string(*record.path);
            if (path == nil) return std::nullopt;  // not UTF-8: no JSON form
            object[@"path"] = path;
        }
        if (record.message) {
            NSString* message = ns_string(*record.message);
            if (message == nil) return std::nullopt;
            object[@"message"] = message;
        }
        NSError* error = nil;
        NSData* data = [NSJSONSerialization dataWithJSONObject:object options:0 error:&error];
        if (data == nil || error != nil) return std::nullopt;
        NSString* text = [[NSString alloc] initWithData:data encoding:NSUTF8StringEncoding];
        if (text == nil) return std::nullopt;
        std::string line(static_cast<const char*>(data.bytes), data.length);
        line.push_back('\n');
        return line;
    }
}

void write_text(int fd, std::string_view text) {
    @autoreleasepool {
        NSFileHandle* handle = fd == 2 ? [NSFileHandle fileHandleWithStandardError]
                             : fd == 1 ? [NSFileHandle fileHandleWithStandardOutput]
                                       : [[NSFileHandle alloc] initWithFileDescriptor:fd closeOnDealloc:NO];
        [handle writeData:[NSData dataWithBytes:text.data() length:text.size()]];
    }
}

}  // namespace picker
