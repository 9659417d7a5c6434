// TEMPORARY: plain boxes under the menu art's names, for the ones the
// program does not register yet; distinct sizes so the layout can be driven.
#pragma once

#include <string>

#include "runtime/display/movie_clip.h"
#include "runtime/display/registry.h"
#include "runtime/display/text_field.h"

// Gives the registry a factory for each listed name it does not have yet. Names already present
// are skipped, so the real art has to be registered before this runs, or the boxes take its place.
// Nothing is drawn here: a clip is built each time a factory is called.
inline void fillMissingMenuArt() {
  auto& registry = rt::Registry::global();
  struct Box {
    const char* name;
    double w, h;
    bool text;
    unsigned colour;
  };
  const Box boxes[] = {
      {"BT_Play", 190, 150, false, 0xE07A3F},      {"BT_IOS", 300, 100, false, 0x333333},
      {"BT_Android", 300, 100, false, 0x3FA7A0},   {"BT_MuteSounds", 90, 60, false, 0x88AA33},
      {"BT_MuteMusic", 90, 60, false, 0x3388AA},   {"BT_MuteSounds_Muted", 90, 60, false, 0x555555},
      {"BT_MuteMusic_Muted", 90, 60, false, 0x555577}, {"BT_Pause", 90, 60, false, 0xAA3388},
      {"BT_Reset", 90, 60, false, 0xAA8833},       {"BT_Next", 150, 100, false, 0x33AA88},
      {"BT_Restart", 150, 100, false, 0x8833AA},   {"BT_Select", 150, 100, false, 0x3333AA},
      {"BT_MoreGames", 400, 60, false, 0xAA3333},  {"BT_Back", 110, 90, false, 0x777733},
      {"BT_ArrowNext", 90, 90, false, 0x337777},   {"BT_ArrowPrevious", 90, 90, false, 0x773377},
      {"BT_BackToStartMenu", 110, 180, false, 0x999933}, {"BT_Locked", 110, 90, false, 0x444444},
      {"BT_LevelSelect", 110, 90, true, 0x22AA22}, {"MC_Background_InterLevel", 480, 320, false, 0xF2EBDD},
      {"MC_Background_LevelSelect", 670, 480, false, 0xD9B44A}, {"MC_FinishedLevel", 370, 150, true, 0x1F3B4D},
      {"MC_CurrentLevel", 320, 90, true, 0x14232E}, {"MC_SelectLevelText", 420, 90, false, 0x14232E},
      {"MC_Background_Main", 1280, 640, false, 0x6C8EA0}, {"MC_Background_StartMenu", 300, 200, false, 0xFFFFFF}};
  for (const Box& b : boxes) {
    if (registry.hasClass(b.name)) continue;
    // The box is captured by value because the factory outlives both the loop and the local table.
    registry.registerClass(b.name, [b] {
      auto clip = rt::MovieClip::create();
      clip->setTotalFrames(55);
      clip->graphics().beginFill(b.colour);
      // The rectangle is centred on the clip's origin: BT_Play, 190 by 150, spans -95 to 95 across
      // and -75 to 75 down.
      clip->graphics().drawRect(-b.w / 2, -b.h / 2, b.w, b.h);
      clip->graphics().endFill();
      // The field sits one level down, so code that sets the text has to go through the child
      // "inside" to reach "textas". Both names must stay as they are for that path to work.
      if (b.text) {
        auto inside = rt::Sprite::create();
        inside->setName("inside");
        auto field = rt::TextField::create();
        field->setName("textas");
        inside->addChild(field);
        clip->addChild(inside);
      }
      clip->stop();
      return clip;
    });
  }
}
