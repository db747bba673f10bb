// Force-included by scripts/macos-check.sh when the Objective-C++ sources
// are checked against GNUstep's AppKit and Foundation headers. It declares
// what Apple's AppKit has and GNUstep's lacks, so the check reports faults in
// our code rather than gaps in GNUstep. Never part of a real build.
#import <AppKit/AppKit.h>

@interface NSApplication (AppleOnlyMethods)
- (BOOL)setActivationPolicy:(NSApplicationActivationPolicy)activationPolicy;
@end
