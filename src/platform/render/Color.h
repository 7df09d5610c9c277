// Linear RGBA colour shared by the 3D renderer and the UI.
#pragma once

namespace fp {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;

  constexpr bool operator==(const Color&) const = default;

  // The same colour with a different alpha.
  constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
  // Colour from 0..255 channels, the form artists hand us.
  static constexpr Color Rgb255(int r, int g, int b, int a = 255) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

}  // namespace fp
