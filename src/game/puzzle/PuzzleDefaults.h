// The folding puzzle's fixed tuning, each value once, with why it is what it is.
#pragma once

#include <cstdint>

namespace puzzle {

// ---- Level content -------------------------------------------------------
inline constexpr const char* kTemplateBodyName = "shape";       // the silhouette's outline, never played
inline constexpr const char* kTutorialPartName = "tutorialPart";  // the part the first level's hint points at
inline constexpr const char* kPartMaterial = "MorvanePart1";
inline constexpr const char* kSnappedMaterial = "MorvanePart1_Snap";
inline constexpr const char* kPressCallback = "onBodyClickedInPhysicsWorld";

// ---- Physics, tuned once for the program's life -------------------------
// Parts lie on a table: nothing falls.
inline constexpr double kGravity = 0;
// Long hinge chains pulled by the pointer need many sweeps to stay together.
inline constexpr int32_t kPositionIterations = 75;
inline constexpr int32_t kVelocityIterations = 75;
inline constexpr int32_t kArbiterExpirationDelay = 6;
inline constexpr double kAngularCCDSlipScale = 0.75;
inline constexpr double kConstraintAngularSlop = 0.001;
inline constexpr double kConstraintLinearSlop = 0.1;
// Neighbouring parts share their cut edges: a little overlap is tolerated
// rather than pushed apart.
inline constexpr double kCollisionSlop = 2;
inline constexpr double kCollisionSlopCCD = 5;
// The pointer pulls like a stiff spring, so a held chain swings instead of jerking.
inline constexpr bool kDragStiff = false;
inline constexpr double kDragMaxForce = 100000;
inline constexpr double kDragFrequency = 20;
inline constexpr double kDragDamping = 1;

// ---- Materials and weights -----------------------------------------------
inline constexpr double kHeavyDensityCoeff = 15;
inline constexpr double kLightDensityCoeff = 0.2;
// Every movable part weighs this under its own default material, whatever its size.
inline constexpr double kDefaultWeight = 2;
// Its light material weighs half: the parts hanging from a pressed part follow it easily.
inline constexpr double kLightWeightCoeff = 0.5;

// ---- Snapping ------------------------------------------------------------
// A free part's velocities are multiplied by this every frame: parts glide, then stop.
inline constexpr double kGlobalFriction = 0.6;
// A released part this close to its solved pose snaps (both limits inclusive).
inline constexpr double kMinSnapDistance = 10;  // scene units
inline constexpr double kMinSnapRotation = 0.1;  // radians
// A click sounds for every turn of more than this since the last click.
inline constexpr double kClickRotation = 45;  // degrees
// Deeper hinge chains than this are cut with a warning.
inline constexpr int32_t kMaxBranchDepth = 100;

// ---- End of a level -------------------------------------------------------
// Frames between the end of the reveal and the hand-over to the controller.
inline constexpr int32_t kWaitUntilShowMenu = 15;

// ---- Pictures --------------------------------------------------------------
// Front layers of the physics world, 1 on top.
inline constexpr int32_t kRevealLayer = 1;
inline constexpr int32_t kHingeLayer = 2;
inline constexpr int32_t kPartLayer = 3;
inline constexpr int32_t kPartSecondLayer = 4;
inline constexpr int32_t kSilhouetteLayer = 5;
// Margins around rasterised pictures, in pixels per unit of display scale,
// leaving room for the filters' shadows and bevels.
inline constexpr double kPartMargin = 5;
inline constexpr double kSilhouetteMargin = 10;
inline constexpr int32_t kHingeMargin = 2;
inline constexpr uint32_t kSilhouetteColour = 0xDBD9CE;
// The template outline is centred on the 640 x 480 design stage.
inline constexpr double kDesignCentreX = 320;
inline constexpr double kDesignCentreY = 240;
// Part pictures are never culled.
inline constexpr double kPartDrawDistance = 10000;
// State frames of a part picture.
inline constexpr int32_t kFrameDefault = 1;
inline constexpr int32_t kFrameStatic = 2;
inline constexpr int32_t kFrameMouseOver = 3;
inline constexpr int32_t kFrameMouseDown = 4;
inline constexpr int32_t kFrameSnapped = 5;
// Hinge fades, opacity per frame.
inline constexpr double kHingeAlphaSpeed = 0.1;

// ---- Reveal ------------------------------------------------------------------
inline constexpr double kMaskDistanceSpeed = 10.125;  // wipe step per frame
inline constexpr double kBrightnessCoeff = 0.6;
inline constexpr double kBrightnessMin = 0.4;
inline constexpr double kBrightnessSpeed = -0.027;  // 15 frames from 0.4 to 0
inline constexpr double kBrightnessEnd = 0;
inline constexpr double kScaleMax = 0.05;  // the finished picture swells by 5 per cent

}  // namespace puzzle
