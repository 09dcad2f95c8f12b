#pragma once

// Window measures are given in twips; a pixel is 15 twips at the usual
// 96 dots per inch.
constexpr int kTwipsPerPixel = 15;
constexpr int twips(int t) { return t / kTwipsPerPixel; }
