#pragma once

// A window-system message as the application's message filter sees it. Only
// the message number is carried: the filter asks the cursor for positions.
enum class MessageId {
    Other,
    MouseMove,         // the pointer moved
    LeftButtonDown,    // the left button went down (not the second press of a double click)
    LeftButtonUp,      // the left button came up
    LeftButtonDblClick // the second press of a double click
};

struct TMsg {
    MessageId message = MessageId::Other;
};
