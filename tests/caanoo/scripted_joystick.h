/* A scripted joystick that stands in for SDL's joystick calls where the
 * hardware is missing. Linked into a program (exporting its symbols) or loaded
 * with LD_PRELOAD, it serves SDL_NumJoysticks, SDL_JoystickOpen and the rest of
 * SDL's joystick API in place of libSDL's own.
 *
 * Two ways to drive it:
 *  - A script file named by the environment variable SCRIPTED_JOYSTICK, read
 *    on the first joystick call. Lines, '#' starts a comment:
 *      joysticks <n>      how many joysticks SDL_NumJoysticks reports (default 1;
 *                         0: no joystick)
 *      buttons <n>        button count of joystick 0 (default 10)
 *      open-fails         SDL_JoystickOpen fails and sets SDL's error text
 *      frame-clock <ms>   the script's clock goes by presented frames, not
 *                         by real time: <ms> per frame the frame probe
 *                         (tests/support/frame_probe.c, which must be loaded)
 *                         has seen, so a busy machine plays the same script
 *                         frame for frame, only slower
 *      <ms> [buttons=<b>,<b>...] [axis0=<v>] [axis1=<v>]
 *                         from <ms> on the script's clock (from the first
 *                         joystick call, or from the first frame), exactly
 *                         these buttons are pressed and the axes stand there
 *                         (what a line leaves out is released or centred);
 *                         times must not decrease
 *    Without the variable there is no joystick.
 *  - The functions below, from a test linked with it; the first call to
 *    ScriptedJoystickConfigure switches the script off for good.
 */
#ifndef SCRIPTED_JOYSTICK_H
#define SCRIPTED_JOYSTICK_H

#ifdef __cplusplus
extern "C" {
#endif

/* The text SDL_GetError gives after a failed SDL_JoystickOpen. */
#define SCRIPTED_JOYSTICK_OPEN_ERROR "scripted joystick refuses to open"

/* Starts over: the given joysticks, all buttons released, axes centred,
 * call counts 0, nothing open. */
void ScriptedJoystickConfigure(int Joysticks, int Buttons, int OpenFails);
void ScriptedJoystickSetButton(int Button, int Pressed);
void ScriptedJoystickSetAxis(int Axis, int Value);
/* How often SDL_JoystickEventState(SDL_ENABLE) was called. */
int ScriptedJoystickEventsEnabled(void);
/* The script's clock: milliseconds since the first joystick call (0 before
 * it), or frames times the frame clock's step. */
long ScriptedJoystickElapsedMs(void);

#ifdef __cplusplus
}
#endif

#endif
