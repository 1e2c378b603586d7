/*
 * Lays out an Engine's object tree as a flat list of coloured or textured quads and paints it with
 * an SDL renderer, repainting only what differs from the previous frame where it can. Draw walks
 * the tree with Visit, whose Add methods turn components into items through AddQuad. Textures are
 * made on demand and kept in _textures under string keys; vector pictures missing there are queued
 * on a first walk, rasterised together, and a second walk builds the real list. Execute then
 * compares _items with _previous and paints the changed regions, and Evict drops textures that
 * have gone unused.
 */
#include "platform/sdl/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <numbers>

#include "platform/AnimationClips.h"
#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/FocusNavigator.h"
#include "platform/Log.h"
#include "platform/PartRig.h"
#include "platform/Resources.h"
#include "platform/Widgets.h"
#include "platform/sdl/SdlRaster.h"

namespace platform::sdl {
namespace {
// Degrees to radians; frame rotations are held in degrees.
constexpr float kRadians = std::numbers::pi_v<float> / 180.0f;
// Textures not drawn for this many frames are dropped.
constexpr uint64_t kTextureLifetimeFrames = 600;
// Rasterised sizes are rounded up to these steps so that animated sizes reuse textures.
constexpr int kSizeStep = 8;
// Taken off the width of an input field's box once on each side, but off its height only once in
// total.
constexpr float kInputPaddingUnits = 12.0f;
// Beyond this many separate changed regions the union is drawn again instead.
constexpr std::size_t kMaxDirtyRegions = 8;

// Around the canvas where the screen is wider or taller than it: the warm yellow of the page.
const SDL_Color kLetterbox{255, 201, 74, 255};
// Painted opaque under the items of each region, so it also erases what the region showed before.
const SDL_Color kCanvasBase{236, 240, 246, 255};

// Rounds a pixel length up to a multiple of kSizeStep, never below 8. Taking off 0.01 first keeps
// float noise from costing a whole step: 8.004 gives 8 rather than 16, while 101 gives 104.
int StepUp(float pixels) {
  const int rounded = std::max(1, static_cast<int>(std::ceil(pixels - 0.01f)));
  return (rounded + kSizeStep - 1) / kSizeStep * kSizeStep;
}

// Nearest whole pixel, at least 1 so that a surface of this size can be created.
int Exactly(float pixels) { return std::max(1, static_cast<int>(std::lround(pixels))); }

// Clamping comes first because a value outside 0 to 1 would not fit the byte.
uint8_t ToByte(float value) {
  return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

Color Multiply(const Color& a, const Color& b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Boxes that merely touch along an edge do not intersect: right and bottom are exclusive, as in
// SDL_Rect.
bool Intersects(const SDL_Rect& a, int left, int top, int right, int bottom) {
  return left < a.x + a.w && right > a.x && top < a.y + a.h && bottom > a.y;
}

SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect out;
  SDL_UnionRect(&a, &b, &out);
  return out;
}
}  // namespace

// An object's placement while drawing: centre (canvas units), scale, rotation (degrees,
// counter-clockwise) and the opacity and tint its animated ancestors pass down.
struct Renderer::Frame {
  float x{0.0f};
  float y{0.0f};
  float scaleX{1.0f};
  float scaleY{1.0f};
  float rotation{0.0f};
  // Kept apart from tint.a. The two are multiplied together when a quad gets its final opacity, so
  // both fade an object.
  float alpha{1.0f};
  Color tint{1.0f, 1.0f, 1.0f, 1.0f};
  // Scale without animator poses and press feedback: text is laid out at this one.
  float layoutScaleX{1.0f};
  float layoutScaleY{1.0f};
  // Moved by an animator pose or press feedback (its size may change every frame).
  bool animated{false};

  // A point of this object's box (canvas units from its centre, unscaled) on the canvas.
  void Map(float localX, float localY, float& outX, float& outY) const {
    // Only turns and shifts. Scale is not applied here, so callers multiply the local coordinates
    // by the scale they want first. With y pointing up and a rotation of 90, the point (10, 0)
    // lands 10 units above the centre.
    const float cosine = std::cos(rotation * kRadians);
    const float sine = std::sin(rotation * kRadians);
    outX = x + cosine * localX - sine * localY;
    outY = y + sine * localX + cosine * localY;
  }
};

// Compares the texture's id rather than its pointer, since a freed texture's address may be handed
// out again while ids keep counting up. The bounds need no comparison because they follow from
// position, size and angle.
bool Renderer::Item::SameAs(const Item& other) const {
  return textureId == other.textureId && fill == other.fill && x == other.x && y == other.y &&
         width == other.width && height == other.height && angle == other.angle &&
         flip == other.flip && r == other.r && g == other.g && b == other.b && a == other.a;
}

// The SDL renderer is borrowed: it is not destroyed here and has to outlive this object, whose
// destructor still frees textures made with it.
Renderer::Renderer(SDL_Renderer* renderer) : _renderer(renderer) { _fonts.Open(); }

// Pictures still waiting in _toStore are freed without being written. Call FlushPictureCache first
// to keep them on disk.
Renderer::~Renderer() {
  ClearCaches();
  for (RasterJob& job : _toStore) SDL_FreeSurface(job.result);
}

// Writes the copies that Draw set aside to the disk cache. Draw itself only queues them, so no
// file is written in the middle of a frame.
void Renderer::FlushPictureCache() {
  for (RasterJob& job : _toStore) {
    _diskCache.Store(job);
    SDL_FreeSurface(job.result);
  }
  _toStore.clear();
}

// Destroys the textures and forgets the last frame, which makes the next Draw repaint the whole
// canvas. Loaded picture bytes in _pictures stay, so files are not read again.
void Renderer::ClearCaches() {
  for (auto& [key, texture] : _textures) SDL_DestroyTexture(texture.texture);
  _textures.clear();
  _previous.clear();
  _hasPrevious = false;
}

// Forgetting the previous frame makes the next Draw a full repaint, giving later partial repaints
// a complete picture to build on.
void Renderer::SetIncremental(bool incremental) {
  _incremental = incremental;
  _hasPrevious = false;
}

void Renderer::Draw(const Engine& engine, const CanvasView& view) {
  // Whole fonts arrived for a character the open ones lack: every text is drawn again with them.
  if (_fonts.AdoptDeliveredFaces()) ClearCaches();
  // Advanced before the tree is walked, because it is the time stamp that each texture used in
  // this frame receives and that Evict later measures age by.
  ++_drawCount;
  _stats = {};
  _view = view;
  _items.clear();
  Frame root;
  // Pictures missing from the cache are gathered first and rasterised together on several
  // threads; then the frame is laid out again with all of them at hand.
  _deferRasters = true;
  // During this walk SvgTexture queues what it lacks and returns null. If nothing was queued, the
  // list built here is already the final one.
  for (const auto& object : engine.Roots()) Visit(*object, root, engine);
  _deferRasters = false;
  if (!_jobs.empty()) {
    std::vector<RasterJob> misses;
    std::vector<std::size_t> missIndex;
    // Disk hits keep their place in _jobs. Misses are moved out to be rasterised, with their index
    // noted so that they can go back to the same slot.
    for (std::size_t i = 0; i < _jobs.size(); ++i) {
      if (!_diskCache.Load(_jobs[i])) {
        misses.push_back(std::move(_jobs[i]));
        missIndex.push_back(i);
      }
    }
    RasterizeAll(misses);
    for (std::size_t i = 0; i < misses.size(); ++i) {
      // Only fresh rasterisations of at least kMinimumPixels are kept for disk: 200 x 200 is just
      // enough, 199 x 200 is not.
      if (_diskCache.Enabled() && misses[i].result != nullptr &&
          static_cast<long>(misses[i].width) * misses[i].height >=
              RasterDiskCache::kMinimumPixels) {
        RasterJob copy;
        copy.svg = misses[i].svg;
        copy.width = misses[i].width;
        copy.height = misses[i].height;
        copy.exact = misses[i].exact;
        copy.naturalWidth = misses[i].naturalWidth;
        copy.naturalHeight = misses[i].naturalHeight;
        // A copy of the pixels is needed because Remember frees the original below, long before
        // the queue is flushed. If duplicating fails, the picture is still drawn this time and
        // merely not cached.
        copy.result = SDL_DuplicateSurface(misses[i].result);
        if (copy.result != nullptr) _toStore.push_back(std::move(copy));
      }
      // Back to its old index, since _jobs and _jobKeys are parallel and the loop below pairs them
      // by position.
      _jobs[missIndex[i]] = std::move(misses[i]);
    }
    for (std::size_t i = 0; i < _jobs.size(); ++i) {
      if (_jobs[i].result != nullptr) {
        Remember(_jobKeys[i], _jobs[i].result, true);
      } else {
        // Dropping two characters removes the "P|" or "M|" prefix of the key and leaves the
        // picture's name.
        Log::Error("vector picture " + _jobKeys[i].substr(2) +
                   " could not be drawn: " + _jobs[i].error);
        // An entry with id 0 records the failure. SvgTexture finds it and returns null, so the
        // second walk does not rasterise the same document again.
        _textures[_jobKeys[i]] = Texture{};
      }
    }
    _jobs.clear();
    _jobKeys.clear();
    // The first walk left a list with gaps where pictures were pending, so it is rebuilt from
    // nothing, in tree order.
    _items.clear();
    for (const auto& object : engine.Roots()) Visit(*object, root, engine);
  }
  // Added after the tree so that it is painted last, on top of everything.
  AddFocusRing(engine);
  const bool sameView = view.pixelsPerUnit == _previousView.pixelsPerUnit &&
                        view.left == _previousView.left && view.top == _previousView.top &&
                        view.width == _previousView.width && view.height == _previousView.height;
  // Items are compared slot by slot, so a changed drawing order counts as a change even if the
  // quads themselves are the same.
  bool same = _hasPrevious && sameView && _items.size() == _previous.size();
  for (std::size_t i = 0; same && i < _items.size(); ++i) same = _items[i].SameAs(_previous[i]);
  if (!same) {
    Execute(view);
  } else {
    // Execute fills this figure when it runs; on an unchanged frame nothing is painted and it has
    // to be set here.
    _stats.items = _items.size();
  }
  _stats.changed = !same;
  // This frame becomes the one to compare with. _items receives the older list, which the next
  // Draw clears while reusing its storage.
  _previous.swap(_items);
  _previousView = view;
  _hasPrevious = true;
  // Runs on unchanged frames too. Textures this frame used carry the current _drawCount, so
  // neither the age rule nor the byte limit removes them.
  Evict();
  _stats.texturesCached = _textures.size();
}

namespace {
// The canvas box of `object` and everything shown with it (a tool button's caption below it).
void GrowBy(const GameObject& object, float& left, float& right, float& bottom, float& top) {
  // An inactive or dying object is left out together with its children, matching what Visit draws.
  if (!object.ActiveSelf() || object.IsMarkedForDestroy()) return;
  // An object without a size adds no box of its own, but its children are still measured.
  if (object.width > 0.0f && object.height > 0.0f) {
    const Placement placement = PlacementOf(object);
    const float halfWidth = std::abs(placement.width) * 0.5f;
    const float halfHeight = std::abs(placement.height) * 0.5f;
    left = std::min(left, placement.x - halfWidth);
    right = std::max(right, placement.x + halfWidth);
    bottom = std::min(bottom, placement.y - halfHeight);
    top = std::max(top, placement.y + halfHeight);
  }
  for (const auto& child : object.Children()) GrowBy(*child, left, right, bottom, top);
}
}  // namespace

// Builds each band of the ring from four thin quads around the focused object's box. It appends to
// _items directly, so it has to run after the final walk of the tree.
void Renderer::AddFocusRing(const Engine& engine) {
  const GameObject* focused = engine.Focus().Focused();
  const Texture* solid = SolidTexture();
  if (focused == nullptr || solid == nullptr) return;
  // Starting from reversed extremes lets the first box set all four sides. If nothing visible was
  // found, left stays above right and no ring is drawn.
  float left = std::numeric_limits<float>::max();
  float right = std::numeric_limits<float>::lowest();
  float bottom = std::numeric_limits<float>::max();
  float top = std::numeric_limits<float>::lowest();
  GrowBy(*focused, left, right, bottom, top);
  if (left > right || bottom > top) return;
  Placement placement;
  placement.x = (left + right) * 0.5f;
  placement.y = (bottom + top) * 0.5f;
  placement.width = right - left;
  placement.height = top - bottom;
  // Over everything, a dark band with a bright one inside it, so the ring shows on light and
  // dark buttons alike.
  constexpr float kMargin = 3.0f;
  // outset is the distance from the box to the band's outer edge, and the thickness runs inward
  // from there. The dark band covers 0 to 11 units outside the box and the bright one 3 to 8,
  // which leaves 3 units of dark on either side of it.
  constexpr struct Band {
    float outset;
    float thickness;
    Color colour;
  } kBands[] = {{kMargin + 8.0f, 11.0f, {0.16f, 0.10f, 0.06f, 1.0f}},
                {kMargin + 5.0f, 5.0f, {1.0f, 0.80f, 0.10f, 1.0f}}};
  // The strips overlap at the corners, which does not show because the band colours are opaque.
  // For a box 100 wide, the dark band is 122 wide and its left strip is centred 55.5 left of the
  // middle, covering 50 to 61.
  for (const Band& band : kBands) {
    const float width = std::abs(placement.width) + 2.0f * band.outset;
    const float height = std::abs(placement.height) + 2.0f * band.outset;
    const float half = band.thickness * 0.5f;
    AddQuad(*solid, placement.x, placement.y + height * 0.5f - half, width, band.thickness, 0.0f,
            false, band.colour, 1.0f);
    AddQuad(*solid, placement.x, placement.y - height * 0.5f + half, width, band.thickness, 0.0f,
            false, band.colour, 1.0f);
    AddQuad(*solid, placement.x - width * 0.5f + half, placement.y, band.thickness, height, 0.0f,
            false, band.colour, 1.0f);
    AddQuad(*solid, placement.x + width * 0.5f - half, placement.y, band.thickness, height, 0.0f,
            false, band.colour, 1.0f);
  }
}

// Derives the object's frame from its parent's, adds quads for its components, then recurses. The
// order of the Add calls is the painting order: image, rig, input field, label, and children over
// their parent.
void Renderer::Visit(const GameObject& object, const Frame& parent, const Engine& engine) {
  if (!object.ActiveSelf() || object.IsMarkedForDestroy()) return;
  // The copy passes on the parent's rotation, opacity, tint and animated flag; position and scale
  // are replaced below.
  Frame frame = parent;
  parent.Map(object.localPosition.x * parent.scaleX, object.localPosition.y * parent.scaleY,
             frame.x, frame.y);
  frame.scaleX = parent.scaleX * object.localScale.x;
  frame.scaleY = parent.scaleY * object.localScale.y;
  // Leaves out the pose and press scales applied below, so text keeps one cached texture while its
  // object pulses.
  frame.layoutScaleX = parent.layoutScaleX * object.localScale.x;
  frame.layoutScaleY = parent.layoutScaleY * object.localScale.y;

  // With a skeleton on the same object the animator's state does not move the object as a whole;
  // AddRig hands the animator to the rig instead, which places the parts.
  auto* skeleton = object.GetComponent<SkeletonAnimation>();
  if (auto* animator = object.GetComponent<Animator>();
      animator != nullptr && animator->Enabled() && skeleton == nullptr) {
    const Pose pose = engine.GetPresentation().reducedMotion
                          ? AnimationClips::Still(animator->CurrentState(), animator->StateTime())
                          : AnimationClips::Sample(animator->CurrentState(), animator->StateTime());
    if (!pose.IsIdentity()) {
      float offsetX = 0.0f;
      float offsetY = 0.0f;
      // Map returns an absolute point that includes the parent's position, so that position is
      // subtracted again to leave only the turned and scaled offset.
      parent.Map(pose.offsetX * parent.scaleX, pose.offsetY * parent.scaleY, offsetX, offsetY);
      frame.x += offsetX - parent.x;
      frame.y += offsetY - parent.y;
      frame.scaleX *= pose.scaleX;
      frame.scaleY *= pose.scaleY;
      frame.rotation += pose.rotation;
      frame.alpha *= pose.alpha;
      frame.tint = Multiply(frame.tint, pose.tint);
      frame.animated = true;
    }
  }
  // Press feedback shrinks and darkens the object. It changes the frame that the children inherit,
  // so a button's caption follows along.
  if (&object == _pressed) {
    frame.animated = true;
    frame.scaleX *= 0.95f;
    frame.scaleY *= 0.95f;
    frame.tint = Multiply(frame.tint, {0.85f, 0.85f, 0.85f, 1.0f});
  }
  // Returning here skips the children as well, as they would inherit this opacity and could only
  // be fainter.
  if (frame.alpha <= 0.002f) return;

  if (auto* image = object.GetComponent<Image>(); image != nullptr && image->Enabled()) {
    AddImage(object, *image, frame);
  }
  if (skeleton != nullptr && skeleton->Enabled() && skeleton->Rig() != nullptr) {
    AddRig(object, *skeleton->Rig(), frame, engine.Time(), engine.GetPresentation().reducedMotion);
  }
  if (auto* field = object.GetComponent<InputField>(); field != nullptr && field->Enabled()) {
    AddInputField(*field, frame, engine.Time());
  }
  if (auto* label = object.GetComponent<Label>(); label != nullptr && label->Enabled()) {
    AddLabel(*label, frame, label->color);
  }
  for (const auto& child : object.Children()) Visit(*child, frame, engine);
}

// Turns a box in canvas units into an item in pixels and appends it to _items. Width and height
// may be negative, as they are under a negative scale; a negative width mirrors the picture, a
// negative height has no such effect.
void Renderer::AddQuad(const Texture& texture, float centerX, float centerY, float width,
                       float height, float rotation, bool flip, const Color& colour, float alpha) {
  const float pixelsPerUnit = _view.pixelsPerUnit;
  Item item;
  item.texture = texture.texture;
  item.textureId = texture.id;
  // Two mirrorings cancel out: a flipped part inside an object with negative scale is drawn
  // unflipped.
  item.flip = flip != (width < 0.0f);
  if (texture.cropLeft > 0.0f || texture.cropTop > 0.0f || texture.cropRight < 1.0f ||
      texture.cropBottom < 1.0f) {
    // Only the trimmed part of the box is drawn: move to its centre, turned with the box.
    float offsetX = ((texture.cropLeft + texture.cropRight) * 0.5f - 0.5f) * std::abs(width);
    // Crop fractions count down from the top while canvas y grows upward, hence the reversed sign.
    // If only the top half of a box 40 high was kept, the offset is (0.5 - 0.25) * 40 = 10 units
    // up.
    const float offsetY = (0.5f - (texture.cropTop + texture.cropBottom) * 0.5f) * std::abs(height);
    // Mirroring moves the kept part to the opposite side of the box, so its sideways offset
    // changes sign too.
    if (item.flip) offsetX = -offsetX;
    const float cosine = std::cos(rotation * kRadians);
    const float sine = std::sin(rotation * kRadians);
    centerX += cosine * offsetX - sine * offsetY;
    centerY += sine * offsetX + cosine * offsetY;
    // From here on the size is that of the trimmed part, which is what makes it comparable with
    // the texture's own size below.
    width *= texture.cropRight - texture.cropLeft;
    height *= texture.cropBottom - texture.cropTop;
  }
  width = std::abs(width) * pixelsPerUnit;
  height = std::abs(height) * pixelsPerUnit;
  float pixelX = _view.PixelX(centerX);
  float pixelY = _view.PixelY(centerY);
  // SDL turns clockwise for positive angles, frames turn counter-clockwise.
  item.angle = -rotation;
  const bool turned = std::abs(item.angle) >= 0.01f || item.flip;
  if (texture.solid && !turned) {
    // An upright solid box is drawn as a plain rectangle. Clearing texture and id means the item
    // still compares equal after the solid texture has been remade.
    item.fill = true;
    item.texture = nullptr;
    item.textureId = 0;
    // Marks an item that looks the same when cut by a clip rectangle, so Execute need not enlarge
    // a region to take it whole.
    item.exact = true;
  } else if (!turned && std::abs(width - texture.width) <= 1.0f &&
             std::abs(height - texture.height) <= 1.0f) {
    // Within a pixel of the texture's own size: drawn at that size, on whole pixels.
    width = static_cast<float>(texture.width);
    height = static_cast<float>(texture.height);
    // Rounds the left edge rather than the centre, since an odd width has its centre on a half
    // pixel: centre 50.3 and width 21 put the edge at 39.8, rounded to 40, and the centre becomes
    // 50.5.
    pixelX = std::round(pixelX - width * 0.5f) + width * 0.5f;
    pixelY = std::round(pixelY - height * 0.5f) + height * 0.5f;
    item.exact = true;
  }
  item.x = pixelX - width * 0.5f;
  item.y = pixelY - height * 0.5f;
  item.width = width;
  item.height = height;
  item.r = ToByte(colour.r);
  item.g = ToByte(colour.g);
  item.b = ToByte(colour.b);
  item.a = ToByte(colour.a * alpha);
  // Invisible quads take no slot. When one disappears the later items move down a slot, and
  // Execute then treats those as changed too.
  if (item.a == 0 || width < 0.5f || height < 0.5f) return;
  // The box turned about its centre, as pixel bounds.
  const float cosine = std::abs(std::cos(rotation * kRadians));
  // Absolute cosine and sine give the upright box around the turned one: 40 x 20 turned by 90
  // degrees has a half width of (40 * 0 + 20 * 1) / 2 = 10.
  const float sine = std::abs(std::sin(rotation * kRadians));
  const float halfWidth = (width * cosine + height * sine) * 0.5f;
  const float halfHeight = (width * sine + height * cosine) * 0.5f;
  // One pixel beyond the rounded edges leaves room for blended borders. Regions to repaint are
  // built from these bounds, so a bound that is too tight would leave remains of the old quad on
  // screen.
  item.boundsLeft = static_cast<int>(std::floor(pixelX - halfWidth)) - 1;
  item.boundsTop = static_cast<int>(std::floor(pixelY - halfHeight)) - 1;
  item.boundsRight = static_cast<int>(std::ceil(pixelX + halfWidth)) + 1;
  item.boundsBottom = static_cast<int>(std::ceil(pixelY + halfHeight)) + 1;
  _items.push_back(item);
}

// Draws the object's picture, or a plain or rounded box when there is no picture or it cannot be
// had.
void Renderer::AddImage(const GameObject& object, const Image& image, const Frame& frame) {
  const float width = object.width * frame.scaleX;
  const float height = object.height * frame.scaleY;
  if (object.width <= 0.0f || object.height <= 0.0f) return;
  const Color colour = Multiply(image.color, frame.tint);
  if (colour.a * frame.alpha <= 0.002f) return;
  // Scale can be negative for mirroring; texture sizes need the magnitude.
  const float pixelWidth = std::abs(width) * _view.pixelsPerUnit;
  const float pixelHeight = std::abs(height) * _view.pixelsPerUnit;
  const Texture* texture = nullptr;
  float radius = image.cornerRadius;
  if (!image.picture.empty()) {
    if (LoadPicture(image.picture).undrawable) return;
    // The flag is shared by the picture methods, so it is cleared before the call to tell "queued
    // for rasterising" apart from "not available" when null comes back.
    _rasterPending = false;
    // Still objects ask for their precise pixel size, which lets AddQuad draw the texture
    // unscaled. Animated ones take stepped sizes, or nearly each frame would need a new raster.
    texture = PictureTexture(image.picture, pixelWidth, pixelHeight, !frame.animated);
    if (texture == nullptr && _rasterPending) return;  // drawn in the second pass
    // A missing picture still shows where it belongs: a rounded, tinted box.
    if (texture == nullptr && radius <= 0.0f)
      radius = std::min(object.width, object.height) * 0.12f;
  }
  if (texture == nullptr) {
    // The smaller of the two scales is used, so an unevenly stretched box does not get corners too
    // large for its short side.
    const int radiusPixels = static_cast<int>(std::lround(
        radius * std::min(std::abs(frame.scaleX), std::abs(frame.scaleY)) * _view.pixelsPerUnit));
    // These are texture sizes in whole pixels and hide the outer width and height only within this
    // block. The quad below is still placed with the canvas sizes.
    const int width = frame.animated ? StepUp(pixelWidth) : Exactly(pixelWidth);
    const int height = frame.animated ? StepUp(pixelHeight) : Exactly(pixelHeight);
    texture = radiusPixels > 0 ? RoundedRectTexture(width, height, radiusPixels) : SolidTexture();
  }
  if (texture != nullptr)
    AddQuad(*texture, frame.x, frame.y, width, height, frame.rotation, false, colour, frame.alpha);
}

// Labels pass 0 for the vertical placement, which centres the text in the box.
void Renderer::AddLabel(const Label& label, const Frame& frame, const Color& colour) {
  const GameObject& object = *label.gameObject();
  AddText(label.Text(), label.bold, DrawnFontSize(label), object.width, object.height, label.wrap,
          static_cast<int>(label.align), 0, frame, colour);
}

// Draws the text, or the placeholder in a paler colour, and then a blinking caret if the field has
// the focus.
void Renderer::AddInputField(const InputField& field, const Frame& frame, double time) {
  const GameObject& object = *field.gameObject();
  const bool empty = field.Text().empty();
  const std::string& shown = empty ? field.placeholder : field.Text();
  // A field of 200 x 48 leaves 176 x 36 for text. The lower limit of 1 keeps tiny fields from
  // passing a zero size, which AddText would take to mean no box.
  const float boxWidth = std::max(object.width - 2.0f * kInputPaddingUnits, 1.0f);
  const float boxHeight = std::max(object.height - kInputPaddingUnits, 1.0f);
  const Color colour = empty ? Color{0.45f, 0.47f, 0.52f, 1.0f} : Color{0.12f, 0.12f, 0.14f, 1.0f};
  const int vertical = field.multiline ? 1 : 0;
  const Texture* text =
      AddText(shown, false, DrawnFontSize(field), boxWidth, boxHeight, field.multiline,
              static_cast<int>(TextAlign::Left), vertical, frame, colour);
  // The caret is lit for the first 0.55 of each second of engine time.
  if (!field.Focused() || std::fmod(time, 1.0) >= 0.55) return;
  // The caret sits after the typed text (its last line), or at the start of an empty field.
  const Texture* solid = SolidTexture();
  if (solid == nullptr) return;
  float caretX = -boxWidth * 0.5f;
  float caretY = 0.0f;
  // An estimate for when no text has been laid out; the real line height replaces it below.
  float lineUnits = DrawnFontSize(field) * 1.2f;
  if (!empty && text != nullptr) {
    // The texture was made at the layout scale, so its pixels are turned back into the field's own
    // units with that scale and not the animated one. The limit of 0.01 prevents dividing by zero.
    const float unitX = _view.pixelsPerUnit * std::max(std::abs(frame.layoutScaleX), 0.01f);
    const float unitY = _view.pixelsPerUnit * std::max(std::abs(frame.layoutScaleY), 0.01f);
    lineUnits = static_cast<float>(text->lineHeight) / unitY;
    caretX += static_cast<float>(text->lastLineWidth) / unitX;
    const float textHeight = static_cast<float>(text->height) / unitY;
    // Multi-line text hangs from the top of the box, a single line is centred on it. This has to
    // agree with the vertical argument given to AddText above.
    const float top = field.multiline ? boxHeight * 0.5f : textHeight * 0.5f;
    // Middle of the last line. In a box 100 high, text 60 high with lines of 20 gives 50 - 60 + 10
    // = 0; a single line always comes out at 0.
    caretY = top - textHeight + lineUnits * 0.5f;
  } else if (field.multiline) {
    // An empty multi-line field shows its caret on the first line, at the top.
    caretY = boxHeight * 0.5f - lineUnits * 0.5f;
  }
  float x = 0.0f;
  float y = 0.0f;
  // The 2 units keep the caret clear of the last letter.
  frame.Map((caretX + 2.0f) * frame.scaleX, caretY * frame.scaleY, x, y);
  AddQuad(*solid, x, y, 3.0f * frame.scaleX, lineUnits * 0.9f * frame.scaleY, frame.rotation, false,
          Multiply({0.15f, 0.45f, 0.95f, 1.0f}, frame.tint), frame.alpha);
}

// Finds or makes the texture for a laid-out text, adds its quad and returns the texture so that a
// caret can be placed after it. Null means nothing was drawn: empty text, no fonts, an invisible
// colour or a failed allocation.
const Renderer::Texture* Renderer::AddText(const std::string& text, bool bold, float fontUnits,
                                           float boxWidth, float boxHeight, bool wrap, int align,
                                           int vertical, const Frame& frame,
                                           const Color& colourIn) {
  if (text.empty() || !_fonts.IsOpen() || fontUnits <= 0.0f) return nullptr;
  const Color colour = Multiply(colourIn, frame.tint);
  if (colour.a * frame.alpha <= 0.002f) return nullptr;
  // Layout uses the scale without poses and press feedback; the difference from the drawn scale is
  // made up by stretching the quad at the end.
  const float layoutX = QuantiseTextScale(frame.layoutScaleX);
  const float layoutY = QuantiseTextScale(frame.layoutScaleY);
  const float pixelsPerUnit = _view.pixelsPerUnit;
  // Rounded down so the layout never gets more room than the box has. 0 stands for a box without a
  // limit on that side.
  const int boxPixelsWidth =
      boxWidth > 0.0f ? static_cast<int>(std::floor(boxWidth * layoutX * pixelsPerUnit)) : 0;
  const int boxPixelsHeight =
      boxHeight > 0.0f ? static_cast<int>(std::floor(boxHeight * layoutY * pixelsPerUnit)) : 0;
  const int fontPixels =
      std::max(1, static_cast<int>(std::lround(fontUnits * layoutY * pixelsPerUnit)));

  // Colour and vertical placement are left out of the key, because the glyphs are rendered white
  // and both are applied to the quad. Labels differing only in those share one texture.
  const std::string key = "T|" + std::to_string(bold) + "|" + std::to_string(fontPixels) + "|" +
                          std::to_string(boxPixelsWidth) + "x" + std::to_string(boxPixelsHeight) +
                          "|" + std::to_string(wrap) + std::to_string(align) + "|" + text;
  const Texture* texture = nullptr;
  if (auto found = _textures.find(key); found != _textures.end()) {
    found->second.lastUsed = _drawCount;
    texture = &found->second;
  } else {
    TextBox box;
    box.width = boxPixelsWidth;
    box.height = boxPixelsHeight;
    box.fontPixels = fontPixels;
    box.wrap = wrap;
    box.minFontPixels =
        std::max(1, static_cast<int>(std::lround(kMinimumReadableUnits * layoutY * pixelsPerUnit)));
    _fonts.EnsureCovers(text, bold);
    const TextLayout layout = LayoutText(text, box, _fonts.Measure(bold));
    // The layout's font size is used rather than the requested one, since the layout reports the
    // size its lines were measured at.
    TTF_Font* font = _fonts.Font(layout.fontPixels, bold);
    const int width = std::max(layout.Width(), 1);
    const int height = std::max(layout.Height(), 1);
    if (font == nullptr || layout.lines.empty()) return nullptr;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) return nullptr;
    // Transparent white rather than transparent black: linear filtering mixes neighbouring pixels,
    // and black ones would give the letters a dark fringe.
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 255, 255, 255, 0));
    int top = 0;
    for (const TextLine& line : layout.lines) {
      if (!line.text.empty()) {
        SDL_Surface* rendered =
            TTF_RenderUTF8_Blended(font, line.text.c_str(), SDL_Color{255, 255, 255, 255});
        if (rendered != nullptr) {
          // Copies colour and alpha as they are. Blending onto the transparent surface would alter
          // the soft edges of the glyphs.
          SDL_SetSurfaceBlendMode(rendered, SDL_BLENDMODE_NONE);
          // In a surface 100 wide, a line of 60 starts at 0, 40 or 20 for left, right and centred
          // text.
          const int left = align == static_cast<int>(TextAlign::Left) ? 0
                           : align == static_cast<int>(TextAlign::Right)
                               ? width - rendered->w
                               : (width - rendered->w) / 2;
          SDL_Rect target{left, top, rendered->w, rendered->h};
          SDL_BlitSurface(rendered, nullptr, surface, &target);
          SDL_FreeSurface(rendered);
        }
      }
      // Advances for empty lines as well, so blank lines in the text keep their height.
      top += layout.lineHeight;
    }
    // Not trimmed: alignment and the caret rely on the texture being as large as the whole layout.
    texture = Remember(key, surface, false);
    if (texture == nullptr) return nullptr;
    // Remember returns a const pointer, so the entry is looked up again to add the line measures
    // that AddInputField reads.
    Texture& stored = _textures[key];
    stored.lineHeight = layout.lineHeight;
    stored.lastLineWidth = layout.lines.back().width;
    texture = &stored;
  }
  // Size on the canvas: the texture's pixels at the layout scale, stretched to the drawn scale.
  const float unitsWidth = static_cast<float>(texture->width) / (pixelsPerUnit * layoutX);
  // The inverse of the pixel sizes above: at 2 pixels per unit and a layout scale of 1, a texture
  // 120 wide is 60 units wide.
  const float unitsHeight = static_cast<float>(texture->height) / (pixelsPerUnit * layoutY);
  // The magnitude only, so text stays readable inside a mirrored parent.
  const float stretchX = std::abs(frame.scaleX);
  const float stretchY = std::abs(frame.scaleY);
  float localX = 0.0f;
  if (boxWidth > 0.0f) {
    // Moves the quad's centre so that the edges meet: text 60 wide in a box of 100 goes to -20 for
    // left and 20 for right. Centred text stays at 0.
    if (align == static_cast<int>(TextAlign::Left)) localX = (unitsWidth - boxWidth) * 0.5f;
    if (align == static_cast<int>(TextAlign::Right)) localX = (boxWidth - unitsWidth) * 0.5f;
  }
  float localY = 0.0f;
  if (vertical == 1 && boxHeight > 0.0f) localY = (boxHeight - unitsHeight) * 0.5f;  // top
  float x = 0.0f;
  float y = 0.0f;
  frame.Map(localX * stretchX, localY * stretchY, x, y);
  AddQuad(*texture, x, y, unitsWidth * stretchX, unitsHeight * stretchY, frame.rotation, false,
          colour, frame.alpha);
  return texture;
}

// Draws a skeleton's parts in the order Place returns them. The object must carry a
// SkeletonAnimation, which Visit has checked.
void Renderer::AddRig(const GameObject& object, const PartRig& rig, const Frame& frame, double time,
                      bool still) {
  const auto* skeleton = object.GetComponent<SkeletonAnimation>();
  const Animator* animator = nullptr;
  // Takes the nearest animator, starting with the object itself and climbing through its parents.
  // It may remain null, and is passed on to Place as such.
  for (const GameObject* node = &object; node != nullptr && animator == nullptr;
       node = node->Parent()) {
    animator = node->GetComponent<Animator>();
  }
  // The rig's frame fitted into the object's box (one unit per rig unit when it has none).
  float fit = 1.0f;
  if (object.width > 0.0f && object.height > 0.0f) {
    // The smaller ratio keeps the rig's proportions and fits it inside the box: a rig of 100 x 100
    // in a box of 300 x 200 is drawn at 2.
    fit = std::min(object.width / rig.Width(), object.height / rig.Height());
  }
  const std::string skin = rig.ResolveSkin(skeleton->Skin());
  for (const PlacedPart& part : rig.Place(skin, animator, static_cast<float>(time), still)) {
    const float width = part.width * fit * frame.scaleX;
    const float height = part.height * fit * frame.scaleY;
    const float pixelWidth = std::abs(width) * _view.pixelsPerUnit;
    const float pixelHeight = std::abs(height) * _view.pixelsPerUnit;
    const Texture* texture = nullptr;
    _rasterPending = false;
    // Candidates are tried in order until one gives a texture. A pending one also ends the search,
    // or a later candidate would be used while the preferred picture is merely waiting to be
    // rasterised.
    for (const std::string& picture : rig.PictureCandidates(skin, part.part)) {
      texture = PictureTexture(picture, pixelWidth, pixelHeight, false);
      if (texture != nullptr || _rasterPending) break;
    }
    // Only happens in the gathering walk; the part is added in the second one.
    if (_rasterPending) continue;
    if (texture == nullptr) {
      // No picture could be used, so the rig's own drawing of the part is rasterised, with the
      // part's box as its natural size.
      const PartBox* box = rig.FindPart(part.part);
      const std::string svg = rig.FallbackSvg(skin, part.part);
      if (box == nullptr || svg.empty()) continue;  // a part this skin does not have
      // The "M|" prefix keeps these keys apart from picture files under "P|". Skin and part are
      // both in the key because the drawing depends on both.
      texture = SvgTexture("M|" + skin + "|" + std::string(part.part), svg, box->width, box->height,
                           pixelWidth, pixelHeight, false);
    }
    if (texture == nullptr) continue;
    float x = 0.0f;
    float y = 0.0f;
    frame.Map(part.centerX * fit * frame.scaleX, part.centerY * fit * frame.scaleY, x, y);
    AddQuad(*texture, x, y, width, height, frame.rotation + part.rotation, part.mirrored,
            frame.tint, frame.alpha);
  }
}

// Reads a picture's bytes once and keeps them. Missing and unreadable files are remembered as
// well, with exists left false, so the disk is not searched again for each frame.
const Renderer::Picture& Renderer::LoadPicture(const std::string& picture) {
  if (auto found = _pictures.find(picture); found != _pictures.end()) return found->second;
  Picture loaded;
  if (auto file = Resources::Find(picture, {".svg", ".png"})) {
    if (auto bytes = Resources::ReadFile(*file)) {
      loaded.bytes = std::move(*bytes);
      loaded.vector = file->extension() == ".svg";
      loaded.exists = true;
      if (loaded.vector &&
          !SvgNaturalSize(loaded.bytes, loaded.naturalWidth, loaded.naturalHeight)) {
        // An unreadable size is passed on as 0 x 0, meaning unknown; the picture still counts as
        // existing and is tried.
        loaded.naturalWidth = loaded.naturalHeight = 0.0f;
      } else if (loaded.vector && !SvgSizeIsDrawable(loaded.naturalWidth, loaded.naturalHeight)) {
        // Said once for the picture, not once for every size it is asked at.
        loaded.undrawable = true;
        char size[64];
        std::snprintf(size, sizeof size, "%g x %g", static_cast<double>(loaded.naturalWidth),
                      static_cast<double>(loaded.naturalHeight));
        Log::Error("picture " + file->string() + " declares a size (" + size +
                   ") that cannot be drawn; drawn empty");
      }
    } else {
      Log::Error("picture " + file->string() + " could not be read; drawn as a plain box");
    }
  }
  return _pictures.emplace(picture, std::move(loaded)).first->second;
}

// Returns the texture for a picture, or null when it is missing, cannot be drawn or decoded, or,
// with _rasterPending set, is queued for rasterising.
const Renderer::Texture* Renderer::PictureTexture(const std::string& picture, float pixelWidth,
                                                  float pixelHeight, bool exact) {
  const Picture& source = LoadPicture(picture);
  if (!source.exists || source.undrawable) return nullptr;
  if (source.vector) {
    return SvgTexture("P|" + picture, source.bytes, source.naturalWidth, source.naturalHeight,
                      pixelWidth, pixelHeight, exact);
  }
  // A bitmap has one texture for whatever size it is drawn at, so its key carries no size, unlike
  // that of a vector picture.
  const std::string key = "P|" + picture;
  if (auto found = _textures.find(key); found != _textures.end()) {
    found->second.lastUsed = _drawCount;
    // Id 0 marks an earlier failed attempt.
    return found->second.id == 0 ? nullptr : &found->second;
  }
  // The stream reads straight from the bytes held in _pictures without copying them, so they must
  // stay in place until decoding is done. The 1 given to IMG_Load_RW closes the stream, also on
  // failure.
  SDL_RWops* stream =
      SDL_RWFromConstMem(source.bytes.data(), static_cast<int>(source.bytes.size()));
  SDL_Surface* surface = stream != nullptr ? IMG_Load_RW(stream, 1) : nullptr;
  if (surface == nullptr) {
    Log::Error("picture " + picture + " could not be decoded: " + IMG_GetError());
    _textures[key] = Texture{};  // do not try again every frame
    return nullptr;
  }
  return Remember(key, surface, true);
}

// Looks up a document at the wanted pixel size and otherwise queues or rasterises it, depending on
// _deferRasters. The first two characters of baseKey must be a prefix, as the log messages cut
// them off.
const Renderer::Texture* Renderer::SvgTexture(const std::string& baseKey, const std::string& svg,
                                              float naturalWidth, float naturalHeight,
                                              float pixelWidth, float pixelHeight, bool exact) {
  const int wantWidth = exact ? Exactly(pixelWidth) : StepUp(pixelWidth);
  const int wantHeight = exact ? Exactly(pixelHeight) : StepUp(pixelHeight);
  // The "=" separates exact rasters from stepped ones of equal size, which may differ because only
  // exact ones are stretched to both sides.
  const std::string key = baseKey + "|" + std::to_string(wantWidth) + "x" +
                          std::to_string(wantHeight) + (exact ? "=" : "");
  if (auto found = _textures.find(key); found != _textures.end()) {
    found->second.lastUsed = _drawCount;
    return found->second.id == 0 ? nullptr : &found->second;
  }
  // The texture keeps the key of the size asked for; only its pixels are fewer.
  int rasterWidth = wantWidth;
  int rasterHeight = wantHeight;
  const long pixels = static_cast<long>(wantWidth) * wantHeight;
  if (_largePictureLimit > 0 && pixels > _largePictureLimit) {
    // The square root spreads the reduction over both sides and keeps the proportions. For 4000 x
    // 2000 with a limit of 2000000 pixels the scale is 0.5, giving 2000 x 1000.
    const double scale =
        std::sqrt(static_cast<double>(_largePictureLimit) / static_cast<double>(pixels));
    rasterWidth = std::max(1, static_cast<int>(std::lround(wantWidth * scale)));
    rasterHeight = std::max(1, static_cast<int>(std::lround(wantHeight * scale)));
  }
  if (_deferRasters) {
    // A picture shown several times at one size is queued once. _jobs and _jobKeys grow together
    // and must stay the same length.
    if (std::find(_jobKeys.begin(), _jobKeys.end(), key) == _jobKeys.end()) {
      RasterJob job;
      job.svg = svg;
      job.width = rasterWidth;
      job.height = rasterHeight;
      job.exact = exact;
      job.naturalWidth = naturalWidth;
      job.naturalHeight = naturalHeight;
      _jobs.push_back(std::move(job));
      _jobKeys.push_back(key);
    }
    // Set for duplicates too, so each user of the picture knows to leave its quad to the second
    // walk.
    _rasterPending = true;
    return nullptr;
  }
  std::string error;
  // Reached outside the gathering walk, for anything the batch did not leave in the cache; it is
  // drawn at once on this thread.
  SDL_Surface* surface =
      Rasterize(svg, rasterWidth, rasterHeight, exact, naturalWidth, naturalHeight, &error);
  if (surface == nullptr) {
    Log::Error("vector picture " + baseKey.substr(2) + " could not be drawn: " + error);
    _textures[key] = Texture{};
    return nullptr;
  }
  return Remember(key, surface, true);
}

// Makes a white box whose alpha holds the rounded shape; the quad's colour tints it when drawn.
const Renderer::Texture* Renderer::RoundedRectTexture(int width, int height, int radius) {
  // A radius above half the shorter side is cut down to it, which gives fully round ends.
  radius = std::clamp(radius, 0, std::min(width, height) / 2);
  const std::string key =
      "R|" + std::to_string(width) + "x" + std::to_string(height) + "|" + std::to_string(radius);
  if (auto found = _textures.find(key); found != _textures.end()) {
    found->second.lastUsed = _drawCount;
    return &found->second;
  }
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) return nullptr;
  SDL_LockSurface(surface);
  // Coverage of each pixel by the rounded box, for smooth corners.
  const float halfWidth = width * 0.5f;
  const float halfHeight = height * 0.5f;
  for (int row = 0; row < height; ++row) {
    auto* pixels =
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + row * surface->pitch);
    for (int column = 0; column < width; ++column) {
      // px and py measure how far the pixel's centre lies beyond the start of the corner zone,
      // negative in the middle. In a 20 x 20 box of radius 5 the corner pixel has 4.5 for both:
      // hypot 6.36 less 5 is 1.36 outside, so its coverage is 0. Halfway down the left edge the
      // result is -0.5, so coverage is 1.
      const float px = std::abs(column + 0.5f - halfWidth) - (halfWidth - radius);
      const float py = std::abs(row + 0.5f - halfHeight) - (halfHeight - radius);
      const float outside = std::hypot(std::max(px, 0.0f), std::max(py, 0.0f)) +
                            std::min(std::max(px, py), 0.0f) - radius;
      const float coverage = std::clamp(0.5f - outside, 0.0f, 1.0f);
      // Coverage goes into the top byte, the alpha of ARGB8888, and is rounded by adding 0.5. The
      // colour stays white even where transparent, so filtering does not darken the edges.
      pixels[column] = (static_cast<uint32_t>(coverage * 255.0f + 0.5f) << 24) | 0x00FFFFFFu;
    }
  }
  SDL_UnlockSurface(surface);
  return Remember(key, surface, false);
}

// One small white texture, stretched for any plain box. Upright boxes become fills in AddQuad, so
// the texture itself is only drawn when turned or flipped.
const Renderer::Texture* Renderer::SolidTexture() {
  const std::string key = "S";
  if (auto found = _textures.find(key); found != _textures.end()) {
    found->second.lastUsed = _drawCount;
    return &found->second;
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) return nullptr;
  SDL_FillRect(surface, nullptr, 0xFFFFFFFFu);
  const Texture* texture = Remember(key, surface, false);
  // The flag is set on the stored entry, the same one the returned pointer refers to.
  if (texture != nullptr) _textures[key].solid = true;
  return texture;
}

// Turns a surface into a cached texture. It takes ownership of the surface, which must not be
// null, and frees it on failure as well. The returned pointer leads into _textures and is good
// until Evict or ClearCaches removes the entry.
const Renderer::Texture* Renderer::Remember(const std::string& key, SDL_Surface* surface,
                                            bool trim) {
  Texture entry;
  // The trimming below reads pixels as 32-bit values with alpha on top, so other formats are
  // converted first.
  if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surface);
    surface = converted;
    if (surface == nullptr) {
      Log::Error(std::string("picture not converted: ") + SDL_GetError());
      return nullptr;
    }
  }
  SDL_Rect keep{0, 0, surface->w, surface->h};
  // Finds the smallest rectangle holding a pixel that is not fully transparent. Cutting off empty
  // borders saves texture memory and keeps the regions to repaint small.
  if (trim && surface->w > 0 && surface->h > 0) {
    int left = surface->w;
    int right = -1;
    int top = surface->h;
    int bottom = -1;
    SDL_LockSurface(surface);
    for (int row = 0; row < surface->h; ++row) {
      const auto* pixels = reinterpret_cast<const uint32_t*>(
          static_cast<const uint8_t*>(surface->pixels) + row * surface->pitch);
      for (int column = 0; column < surface->w; ++column) {
        if ((pixels[column] >> 24) == 0) continue;
        left = std::min(left, column);
        right = std::max(right, column);
        top = std::min(top, row);
        bottom = std::max(bottom, row);
      }
    }
    SDL_UnlockSurface(surface);
    // A fully transparent picture leaves right at -1 and is kept whole, as an empty rectangle
    // could not become a texture.
    if (right >= left && bottom >= top) keep = {left, top, right - left + 1, bottom - top + 1};
  }
  SDL_Texture* texture = nullptr;
  if (keep.w == surface->w && keep.h == surface->h) {
    texture = SDL_CreateTextureFromSurface(_renderer, surface);
  } else {
    SDL_Surface* cropped =
        SDL_CreateRGBSurfaceWithFormat(0, keep.w, keep.h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (cropped != nullptr) {
      // Copies alpha unchanged instead of blending onto the new surface.
      SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);
      SDL_BlitSurface(surface, &keep, cropped, nullptr);
      texture = SDL_CreateTextureFromSurface(_renderer, cropped);
      SDL_FreeSurface(cropped);
    }
    // Remembers which part of the full picture was kept, as fractions, so AddQuad can put it in
    // the right place. If columns 20 to 69 of 100 remain, cropLeft is 0.2 and cropRight 0.7.
    entry.cropLeft = static_cast<float>(keep.x) / surface->w;
    entry.cropTop = static_cast<float>(keep.y) / surface->h;
    entry.cropRight = static_cast<float>(keep.x + keep.w) / surface->w;
    entry.cropBottom = static_cast<float>(keep.y + keep.h) / surface->h;
  }
  SDL_FreeSurface(surface);
  if (texture == nullptr) {
    Log::Error(std::string("texture not made: ") + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  entry.texture = texture;
  // A fresh id for each texture, so quads using a remade one differ from the previous frame and
  // are painted again.
  entry.id = _nextTextureId++;
  entry.lastUsed = _drawCount;
  SDL_QueryTexture(texture, nullptr, nullptr, &entry.width, &entry.height);
  ++_stats.texturesMade;
  // Replaces an entry already under this key, such as the mark of a failed attempt.
  auto [position, inserted] = _textures.insert_or_assign(key, entry);
  return &position->second;
}

// Paints the items, either over the whole canvas or only within the regions that changed. A
// partial repaint relies on the render target still holding the previous frame.
void Renderer::Execute(const CanvasView& view) {
  // Whole pixels only: a last, partly covered column would show the base colour as a seam.
  const SDL_Rect canvas{static_cast<int>(view.left), static_cast<int>(view.top),
                        static_cast<int>(std::floor(view.width)),
                        static_cast<int>(std::floor(view.height))};

  std::vector<SDL_Rect> regions;
  // A moved or rescaled view shifts everything, including the surroundings of the canvas, so
  // nothing of the old frame can be reused.
  const bool full =
      !_incremental || !_hasPrevious ||
      !(view.pixelsPerUnit == _previousView.pixelsPerUnit && view.left == _previousView.left &&
        view.top == _previousView.top && view.canvasHeight == _previousView.canvasHeight);
  if (full) {
    // The only place where the area around the canvas is painted; partial repaints are clipped to
    // the canvas and leave it alone.
    SDL_SetRenderDrawColor(_renderer, kLetterbox.r, kLetterbox.g, kLetterbox.b, kLetterbox.a);
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_RenderClear(_renderer);
    regions.push_back(canvas);
  } else {
    // What changed: every slot whose quad differs, in its old and its new place.
    auto add = [&](const Item& item) {
      SDL_Rect box{item.boundsLeft, item.boundsTop, item.boundsRight - item.boundsLeft,
                   item.boundsBottom - item.boundsTop};
      SDL_Rect clipped;
      // Changes wholly outside the canvas need no repaint.
      if (!SDL_IntersectRect(&box, &canvas, &clipped)) return;
      for (SDL_Rect& region : regions) {
        if (SDL_HasIntersection(&region, &clipped)) {
          region = Union(region, clipped);
          return;
        }
      }
      regions.push_back(clipped);
    };
    // Lists may differ in length: slots present in both are compared, and the rest of the longer
    // one is all change, either vanished or new.
    const std::size_t common = std::min(_items.size(), _previous.size());
    for (std::size_t i = 0; i < common; ++i) {
      if (!_items[i].SameAs(_previous[i])) {
        // The old place has to be repainted as well, or a moved quad would leave its former image
        // behind.
        add(_previous[i]);
        add(_items[i]);
      }
    }
    for (std::size_t i = common; i < _previous.size(); ++i) add(_previous[i]);
    for (std::size_t i = common; i < _items.size(); ++i) add(_items[i]);
    // Grown regions may now overlap each other; merge until none do.
    for (bool merged = true; merged;) {
      // Erasing shifts the indices, so the search starts over after each merge. It ends because
      // each merge leaves one region fewer.
      merged = false;
      for (std::size_t i = 0; i < regions.size() && !merged; ++i) {
        for (std::size_t j = i + 1; j < regions.size(); ++j) {
          if (SDL_HasIntersection(&regions[i], &regions[j])) {
            regions[i] = Union(regions[i], regions[j]);
            regions.erase(regions.begin() + static_cast<std::ptrdiff_t>(j));
            merged = true;
            break;
          }
        }
      }
    }
    // A stretched or turned quad comes out slightly differently when cut by a region, so a
    // region that touches one grows to take it whole.
    for (int pass = 0; pass < 16; ++pass) {
      // Growing one region can make it touch another stretched quad, so passes repeat until none
      // grows, up to the limit of 16.
      bool grown = false;
      for (const Item& item : _items) {
        if (item.exact) continue;
        const SDL_Rect box{item.boundsLeft, item.boundsTop, item.boundsRight - item.boundsLeft,
                           item.boundsBottom - item.boundsTop};
        for (SDL_Rect& region : regions) {
          SDL_Rect overlap;
          if (!SDL_IntersectRect(&region, &box, &overlap)) continue;
          if (overlap.w == box.w && overlap.h == box.h) continue;  // already inside
          SDL_Rect clipped;
          if (!SDL_IntersectRect(&box, &canvas, &clipped)) continue;
          const SDL_Rect before = region;
          region = Union(region, clipped);
          // Counts as growth only if the rectangle really changed. A quad partly off the canvas
          // never fits inside a region, and without this comparison it would keep the passes going
          // to the limit.
          grown = grown || !SDL_RectEquals(&before, &region);
        }
      }
      // Merged again after growing, so that regions stay separate and no pixel is painted twice or
      // counted twice in the area.
      for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < regions.size() && !merged; ++i) {
          for (std::size_t j = i + 1; j < regions.size(); ++j) {
            if (SDL_HasIntersection(&regions[i], &regions[j])) {
              regions[i] = Union(regions[i], regions[j]);
              regions.erase(regions.begin() + static_cast<std::ptrdiff_t>(j));
              merged = true;
              break;
            }
          }
        }
      }
      if (!grown) break;
    }
    if (regions.size() > kMaxDirtyRegions) {
      // Each region walks the whole item list, so many small ones are replaced by the one
      // rectangle around them.
      SDL_Rect all = regions.front();
      for (const SDL_Rect& region : regions) all = Union(all, region);
      regions.assign(1, all);
    }
  }

  if (full) {
    int outputWidth = 0;
    int outputHeight = 0;
    // A full repaint also cleared the surroundings, so the reported region is the whole output, or
    // the canvas if the output size cannot be had.
    if (SDL_GetRendererOutputSize(_renderer, &outputWidth, &outputHeight) == 0) {
      _stats.regions.push_back({0, 0, outputWidth, outputHeight});
    } else {
      _stats.regions.push_back({canvas.x, canvas.y, canvas.w, canvas.h});
    }
  } else {
    for (const SDL_Rect& region : regions)
      _stats.regions.push_back({region.x, region.y, region.w, region.h});
  }
  double area = 0.0;
  for (const SDL_Rect& region : regions) {
    area += static_cast<double>(region.w) * region.h;
    // The clip keeps quads that reach beyond the region from blending a second time over pixels
    // that are not being rebuilt.
    SDL_RenderSetClipRect(_renderer, &region);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, kCanvasBase.r, kCanvasBase.g, kCanvasBase.b, kCanvasBase.a);
    SDL_RenderFillRect(_renderer, &region);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    // List order is painting order, so later items cover earlier ones.
    for (const Item& item : _items) {
      if (!Intersects(region, item.boundsLeft, item.boundsTop, item.boundsRight, item.boundsBottom))
        continue;
      ++_stats.itemsDrawn;
      if (item.fill) {
        SDL_SetRenderDrawColor(_renderer, item.r, item.g, item.b, item.a);
        const SDL_FRect box{item.x, item.y, item.width, item.height};
        SDL_RenderFillRectF(_renderer, &box);
        continue;
      }
      // Colour and alpha modulation belong to the texture, not to the draw call. Items share
      // textures, so both are set before each use.
      SDL_SetTextureColorMod(item.texture, item.r, item.g, item.b);
      SDL_SetTextureAlphaMod(item.texture, item.a);
      const SDL_FRect target{item.x, item.y, item.width, item.height};
      if (std::abs(item.angle) < 0.01f && !item.flip) {
        SDL_RenderCopyF(_renderer, item.texture, nullptr, &target);
      } else {
        // SDL turns about the target's centre when no point is given, which matches how AddQuad
        // computed the bounds.
        SDL_RenderCopyExF(_renderer, item.texture, nullptr, &target, item.angle, nullptr,
                          item.flip ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
      }
    }
  }
  // Lifted again so that later drawing on this renderer is not cut to the last region.
  SDL_RenderSetClipRect(_renderer, nullptr);
  _stats.items = _items.size();
  const double canvasArea = static_cast<double>(canvas.w) * canvas.h;
  // A full repaint gives 1, as its region is the canvas itself; the cleared surroundings are not
  // counted.
  _stats.redrawnFraction = canvasArea > 0.0 ? area / canvasArea : 0.0;
}

// Drops textures by age first, then by total size if what remains is over _textureByteLimit.
void Renderer::Evict() {
  // The counter is unsigned, so subtracting during the first 600 frames would wrap round to a huge
  // number and drop everything. At frame 1000 the limit is 400, and textures last used in 399 or
  // earlier go.
  const uint64_t oldest =
      _drawCount >= kTextureLifetimeFrames ? _drawCount - kTextureLifetimeFrames : 0;
  std::size_t bytes = 0;
  for (auto it = _textures.begin(); it != _textures.end();) {
    if (it->second.lastUsed < oldest) {
      // Marks of failed pictures have no texture. Once one is dropped, the picture is tried again
      // when next asked for.
      if (it->second.texture != nullptr) SDL_DestroyTexture(it->second.texture);
      it = _textures.erase(it);
    } else {
      // Four bytes per pixel, as the surfaces are ARGB8888.
      bytes += static_cast<std::size_t>(it->second.width) *
               static_cast<std::size_t>(it->second.height) * 4u;
      ++it;
    }
  }
  if (bytes > _textureByteLimit) {
    // Least recently used first; what this frame drew stays.
    std::vector<std::pair<uint64_t, std::string>> byAge;
    for (const auto& [key, texture] : _textures) {
      // Textures of the current frame are not candidates, so the total can stay above the limit
      // when one frame alone needs more.
      if (texture.lastUsed < _drawCount) byAge.emplace_back(texture.lastUsed, key);
    }
    std::sort(byAge.begin(), byAge.end());
    // Works from copied keys, so erasing from the map does not disturb the loop. It stops as soon
    // as the total fits.
    for (const auto& [used, key] : byAge) {
      if (bytes <= _textureByteLimit) break;
      auto found = _textures.find(key);
      const Texture& texture = found->second;
      // Subtracted before the erase below, which ends the life of the entry that texture refers
      // to.
      bytes -=
          static_cast<std::size_t>(texture.width) * static_cast<std::size_t>(texture.height) * 4u;
      if (texture.texture != nullptr) SDL_DestroyTexture(texture.texture);
      _textures.erase(found);
    }
  }
  _textureBytes = bytes;
  _stats.textureBytes = bytes;
}

}  // namespace platform::sdl
