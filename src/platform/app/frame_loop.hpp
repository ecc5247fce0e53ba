#pragma once
// The loop that shows the frames of a run with a window, the one place where the desktop and the
// browser differ in how a frame is started.
//
// `frame` is called once per shown frame until it returns false. On the desktop this is a plain
// loop and the call returns after the last frame. In the browser each call is one of the
// browser's animation frames (the page must never be held up), and run_frame_loop never returns:
// the page lives on after the last frame and nothing after the call runs, so `frame` must not
// leave work for after the loop that a browser run needs. The objects `frame` refers to stay
// alive in the browser: the caller's stack is not unwound.

#include <functional>

namespace gw {

// True where the frames are started by the browser (see above).
bool frames_driven_by_browser();

void run_frame_loop(std::function<bool()> frame);

}  // namespace gw
