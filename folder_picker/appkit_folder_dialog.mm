// The folder dialog on macOS: the system open panel, run modally from a
// command-line process. Built with ARC (-fobjc-arc); links AppKit and
// Foundation.

#import <AppKit/AppKit.h>
#import <Foundation/Foundation.h>

#include <optional>
#include <string>

#include "folder_dialog.h"

namespace picker {
namespace {

class AppKitFolderDialog final : public FolderDialog {
public:
    // Both objects are created once, at start, and live until the process
    // ends (this dialog lives for the whole of main).
    AppKitFolderDialog() {
        application_ = [NSApplication sharedApplication];
        // An accessory app has no Dock icon or menu bar but may own windows;
        // activating it brings the panel in front of the host.
        [application_ setActivationPolicy:NSApplicationActivationPolicyAccessory];
        [application_ finishLaunching];
        [application_ activateIgnoringOtherApps:YES];

        panel_ = [[NSOpenPanel alloc] init];
        [panel_ setTitle:@"Choose Music Folder"];
        [panel_ setMessage:@"Choose a folder containing music for Nightjar Audio Server."];
        [panel_ setPrompt:@"Choose Folder"];
        [panel_ setCanChooseFiles:NO];
        [panel_ setCanChooseDirectories:YES];
        [panel_ setAllowsMultipleSelection:NO];
        [panel_ setCanCreateDirectories:NO];
        [panel_ setResolvesAliases:YES];
        [panel_ setShowsHiddenFiles:NO];
        // Packages (bundles) count as files, so they cannot be chosen.
        [panel_ setTreatsFilePackagesAsDirectories:NO];
    }

    DialogAnswer run() override {
        const NSModalResponse response = [panel_ runModal];
        if (response == NSModalResponseCancel) return Cancelled{};
        if (response != NSModalResponseOK) return ClosedOtherwise{};

        NSURL* url = [panel_ URL];
        if (url == nil || ![url isFileURL]) return Confirmed{std::nullopt};
        // A path with no UTF-8 form (unpaired UTF-16 halves) cannot be
        // reported as a path either.
        const char* path = [[url path] UTF8String];
        if (path == nullptr) return Confirmed{std::nullopt};
        return Confirmed{std::string(path)};
    }

private:
    NSApplication* application_ = nil;
    NSOpenPanel* panel_ = nil;
};

}  // namespace

std::unique_ptr<FolderDialog> make_platform_dialog() { return std::make_unique<AppKitFolderDialog>(); }

}  // namespace picker
