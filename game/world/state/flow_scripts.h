// The script files the flow, the menus and the episode step name: one place for the paths, which the demo
// data under data/tessarin/main provides.
#pragma once

inline constexpr char TITLE_SCRIPT[] = "\\main\\cutscene\\title\\script.txt";
inline constexpr char INTRO_SCRIPT[] = "\\main\\cutscene\\intro\\script.txt";
inline constexpr char CREDITS_SCRIPT[] = "\\main\\cutscene\\credits\\script.txt";
inline constexpr char MAIN_MENU_IN_SCRIPT[] = "\\main\\menu\\main.script.in.txt";
inline constexpr char MAIN_MENU_OUT_SCRIPT[] = "\\main\\menu\\main.script.out.txt";
inline constexpr char BRIEFING_IN_SCRIPT[] = "\\main\\menu\\briefing.script.in.txt";
inline constexpr char BRIEFING_OUT_SCRIPT[] = "\\main\\menu\\briefing.script.out.txt";
inline constexpr char INGAME_MENU_SCRIPT[] = "\\main\\menu\\ingame.script.in.txt";
inline constexpr char INGAME_BRIEFING_SCRIPT[] = "\\main\\menu\\briefing.script.in.ingame.txt";
