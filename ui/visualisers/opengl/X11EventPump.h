#pragma once

namespace OpenGLUtil
{
/** Hands X events that wait in the X client's queue to the message loop.

    The OpenGL render thread shares the application's X connection. When one of its
    calls reads the connection's socket (a reply, a buffer swap), the input events that
    arrived with it are moved into the client's queue; the message loop, which wakes only
    when the socket is readable, then leaves them there until something else arrives.
    Keys and clicks can so wait a second or more while a visualiser draws on a slow
    renderer. pumpQueuedEvents() gives such events to the message loop's own X handler at
    once; with nothing queued it does nothing. Systems without X ignore it.

    Message thread only. */
struct X11EventPump
{
    /** Dispatches any events already in the client's queue; true if there were some. */
    static bool pumpQueuedEvents();
};
} // namespace OpenGLUtil
