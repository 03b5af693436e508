#pragma once
// The ids a wizard's frame and pages share: its buttons, the directions of a page change (the ids of the
// Next and Back buttons) and the commands of the pages' accelerators.

inline constexpr int kIdWizardNext = 10223;
inline constexpr int kIdWizardBack = 10224;

inline constexpr int kWizardForward = kIdWizardNext;
inline constexpr int kWizardBackward = kIdWizardBack;

inline constexpr int kWizardCommandBack = 32779;
inline constexpr int kWizardCommandNext = 32778;
inline constexpr int kWizardCommandCancel = 40006;
inline constexpr int kWizardCommandFinish = 40007;
