// Tells the running tkmv745x program which application is in front, so that the mouse's profile
// can follow it: each time another window becomes the active one (and once at start), its class,
// its name and its desktop file go to the program's ActiveApplication method on the session bus;
// three empty texts when no window is active. The program loads this script while it runs and
// unloads it when it ends. Written for KWin 6 and KWin 5 (plain ES5: older KWin 5 runs QtScript).
"use strict";

var service = "org.tkmv745x.Mouse";
var path = "/org/tkmv745x/Mouse";

// KWin 6 gives texts; KWin 5 gives the class and the name as byte arrays.
function text(value) {
    if (typeof value === "string") return value;
    if (typeof ArrayBuffer !== "undefined" && value instanceof ArrayBuffer)
        return String.fromCharCode.apply(null, new Uint8Array(value, 0, Math.min(value.byteLength, 256)));
    return value ? String(value) : "";
}

function report(window) {
    callDBus(service, path, service, "ActiveApplication",
             window ? text(window.resourceClass) : "",
             window ? text(window.resourceName) : "",
             window ? text(window.desktopFileName) : "");
}

if (workspace.windowActivated) {
    // KWin 6
    workspace.windowActivated.connect(report);
    report(workspace.activeWindow);
} else {
    // KWin 5
    workspace.clientActivated.connect(report);
    report(workspace.activeClient);
}
