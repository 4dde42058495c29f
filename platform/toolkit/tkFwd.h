#pragma once

// Forward declarations of the toolkit's classes, for headers that take or
// hand out a canvas, a bitmap or a control by reference without painting; the
// sources that use them include the toolkit header that defines them
// (tkGraphics.h, tkControls.h, tkForms.h, tkImgList.h).

class TFont;
class TPen;
class TBrush;
class TCanvas;
class TBitmap;
class TPicture;

class TControl;
class TWinControl;
class TCustomControl;
class TCustomForm;
class TCustomImageList;
