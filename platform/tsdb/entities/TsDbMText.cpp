/*
 * Implements multi-line text whose contents are stored raw, with formatting codes, and interpreted
 * on demand. lines() is the one parser: text, line count, width, height, bounding box and drawing
 * all rest on it. Sizes are estimates from character counts and text height, not from a font. The
 * location is the attachment point, so the box and each line are placed from it along the axes
 * given by xAxis and the normal. Filing keeps the raw contents, which DXF splits into pieces and
 * joins again on input.
 */
#include <tsdb/entities/TsDbMText.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDxfFiler.h>
#include <tsdb/entities/TsDbListOutput.h>
#include "src/TsDbEntityGeometry.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cmath>

TSRX_DXF_DEFINE_MEMBERS(TsDbMText, TsDbEntity, TsDb::kDHL_CURRENT, TsDb::kMReleaseCurrent, 0, "MTEXT", nullptr);

namespace {
constexpr double kCharWidth = 0.8;
// Distance between baselines in text heights at spacing factor 1: height 3 gives a pitch of 5.
constexpr double kLinePitch = 5.0 / 3.0;
} // namespace

TsDbMText::TsDbMText() = default;

TsGePoint3d TsDbMText::location() const { assertReadEnabled(); return mLocation; }
TsGeVector3d TsDbMText::normal() const { assertReadEnabled(); return mNormal; }
TsGeVector3d TsDbMText::direction() const { assertReadEnabled(); return mDirection; }
double TsDbMText::width() const { assertReadEnabled(); return mWidth; }
double TsDbMText::textHeight() const { assertReadEnabled(); return mHeight; }
TsDbMText::AttachmentPoint TsDbMText::attachment() const { assertReadEnabled(); return mAttachment; }
TsDbObjectId TsDbMText::textStyle() const { assertReadEnabled(); return mStyle; }
double TsDbMText::lineSpacingFactor() const { assertReadEnabled(); return mLineSpacing; }
std::string TsDbMText::contents() const { assertReadEnabled(); return mContents; }

TsGeVector3d TsDbMText::xAxis() const
{
    // Normal and direction are set independently and need not be perpendicular, so the direction
    // is flattened into the text plane here. If it runs along the normal nothing is left of it,
    // and an arbitrary perpendicular stands in.
    TsGeVector3d x = mDirection.orthoProject(mNormal);
    return x.isZeroLength() ? mNormal.perpVector() : x.normal();
}

double TsDbMText::rotation() const
{
    assertReadEnabled();
    return TsDbEntityGeometry::angleAbout(mNormal, xAxis());
}

Tsrn::ErrorStatus TsDbMText::setLocation(const TsGePoint3d& p)
{
    assertWriteEnabled();
    mLocation = p;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbMText::setNormal(const TsGeVector3d& n)
{
    if (n.isZeroLength())
        return Tsrn::eInvalidInput;
    assertWriteEnabled();
    mNormal = n.normal();
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbMText::setDirection(const TsGeVector3d& d)
{
    if (d.isZeroLength())
        return Tsrn::eInvalidInput;
    assertWriteEnabled();
    mDirection = d.normal();
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbMText::setRotation(double angle)
{
    assertWriteEnabled();
    // The angle, in radians, is turned from the normal's own perpendicular vector. Set the normal
    // first: a later setNormal does not recompute the direction stored here.
    const TsGeVector3d x = mNormal.perpVector();
    const TsGeVector3d y = mNormal.crossProduct(x);
    mDirection = x * std::cos(angle) + y * std::sin(angle);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbMText::setWidth(double w)
{
    // Zero is accepted and leaves the box as wide as the longest line.
    if (w < 0.0)
        return Tsrn::eInvalidInput;
    assertWriteEnabled();
    mWidth = w;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbMText::setTextHeight(double h)
{
    // Written as a negated test so that NaN is refused along with zero and negative heights.
    if (!(h > 0.0))
        return Tsrn::eInvalidInput;
    assertWriteEnabled();
    mHeight = h;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbMText::setAttachment(AttachmentPoint a)
{
    // getBoundingPoints and worldDraw derive column and row from this value by division, so it has
    // to stay within the nine positions.
    if (a < kTopLeft || a > kBottomRight)
        return Tsrn::eInvalidInput;
    assertWriteEnabled();
    mAttachment = a;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbMText::setTextStyle(const TsDbObjectId& id)
{
    assertWriteEnabled();
    mStyle = id;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbMText::setLineSpacingFactor(double f)
{
    // Both limits are themselves accepted.
    if (f < 0.25 || f > 4.0)
        return Tsrn::eInvalidInput;
    assertWriteEnabled();
    mLineSpacing = f;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbMText::setContents(const char* text)
{
    assertWriteEnabled();
    // A null pointer clears the contents, as std::string cannot be built from null.
    mContents = text ? text : "";
    return Tsrn::eOk;
}

std::vector<std::string> TsDbMText::lines() const
{
    // Strip the formatting codes; "\P" and line feeds end lines.
    std::vector<std::string> out(1);
    const std::string& s = mContents;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\n') {
            out.emplace_back();
        } else if (c == '{' || c == '}') {
            // Bare braces only group formatting and are dropped; escaped ones are kept further
            // down. A backslash as the very last character fails the next test and is copied as it
            // stands.
            continue;
        } else if (c == '\\' && i + 1 < s.size()) {
            const char k = s[i + 1];
            if (k == 'P' || k == 'X') {
                out.emplace_back();
                ++i;
            } else if (k == '\\' || k == '{' || k == '}') {
                // Consuming both characters keeps an escaped backslash from starting a code: two
                // backslashes followed by P give a backslash and the letter P, not a new line.
                out.back() += k;
                ++i;
            } else if (k == '~') {
                out.back() += ' ';
                ++i;
            } else if (std::strchr("ACFfHQTWpLlOoKk", k) != nullptr) {
                // Codes with an argument run to ';' (the toggles L l O o K k have none).
                if (std::strchr("LlOoKk", k) != nullptr) {
                    // Skips the letter only, as searching for a semicolon would swallow the text
                    // after a toggle.
                    ++i;
                } else {
                    const std::size_t end = s.find(';', i + 2);
                    // Stops on the semicolon, and the loop's increment then steps past it, so
                    // "\H2.5;Ab" gives "Ab". Without a semicolon the rest of the contents is taken
                    // as the argument and dropped.
                    i = end == std::string::npos ? s.size() : end;
                }
            } else if (k == 'S') {
                const std::size_t end = s.find(';', i + 2);
                // Starting at i + 2 is within bounds even when S is the last character, since
                // substr allows a position equal to the size. Stacked text keeps its slash, so
                // "\S1/2;" gives "1/2"; an unterminated stack runs to the end.
                const std::string stack = s.substr(i + 2, end == std::string::npos ? std::string::npos : end - i - 2);
                for (char sc : stack)
                    if (sc != '^' && sc != '#')
                        out.back() += sc == '/' ? '/' : sc;
                i = end == std::string::npos ? s.size() : end;
            } else {
                // For an unknown code only the backslash is copied; the next character is handled
                // on the next turn, so the code stays visible in the text.
                out.back() += c;
            }
        } else {
            out.back() += c;
        }
    }
    return out;
}

std::string TsDbMText::text() const
{
    assertReadEnabled();
    const std::vector<std::string> l = lines();
    std::string out;
    for (std::size_t i = 0; i < l.size(); ++i) {
        // Line feeds go between lines only, so the result has no trailing one unless the last line
        // is empty.
        if (i)
            out += '\n';
        out += l[i];
    }
    return out;
}

int TsDbMText::numLines() const
{
    assertReadEnabled();
    // Needs its own test for empty contents, because lines() returns one empty line for them.
    return mContents.empty() ? 0 : static_cast<int>(lines().size());
}

double TsDbMText::actualHeight() const
{
    assertReadEnabled();
    const int n = numLines();
    // The first line counts one text height and each further line one pitch: three lines at height
    // 3 and factor 1 give 3 + 2 * 5 = 13.
    return n == 0 ? 0.0 : mHeight + (n - 1) * mHeight * kLinePitch * mLineSpacing;
}

double TsDbMText::actualWidth() const
{
    assertReadEnabled();
    std::size_t longest = 0;
    for (const std::string& l : lines())
        longest = std::max(longest, l.size());
    return static_cast<double>(longest) * mHeight * kCharWidth;
}

void TsDbMText::getBoundingPoints(std::vector<TsGePoint3d>& points) const
{
    assertReadEnabled();
    // Nothing here wraps text at mWidth, so a longer line widens the box beyond it.
    const double w = std::max(mWidth, actualWidth());
    const double h = actualHeight();
    const TsGeVector3d x = xAxis();
    const TsGeVector3d y = mNormal.crossProduct(x);
    const int col = (mAttachment - 1) % 3; // 0 left, 1 centre, 2 right
    const int row = (mAttachment - 1) / 3; // 0 top, 1 middle, 2 bottom
    // Steps back from the attachment point by half the box for each column and row. With
    // attachment 5, both are 1, so a box 10 wide and 4 high starts 5 to the left of and 2 above
    // the location.
    const TsGePoint3d topLeft = mLocation - x * (w * 0.5 * col) + y * (h * 0.5 * row);
    // Replaces whatever the vector held. The order is top left, bottom left, bottom right, top
    // right, and worldDraw relies on the first being top left.
    points = {topLeft, topLeft - y * h, topLeft - y * h + x * w, topLeft + x * w};
}

bool TsDbMText::worldDraw(TsGiWorldDraw* wd) const
{
    assertReadEnabled();
    std::vector<TsGePoint3d> box;
    getBoundingPoints(box);
    const TsGeVector3d x = xAxis();
    const TsGeVector3d y = mNormal.crossProduct(x);
    const std::vector<std::string> l = lines();
    const double pitch = mHeight * kLinePitch * mLineSpacing;
    const double w = std::max(mWidth, actualWidth());
    const int col = (mAttachment - 1) % 3;
    for (std::size_t i = 0; i < l.size(); ++i) {
        const double lw = static_cast<double>(l[i].size()) * mHeight * kCharWidth;
        const TsGePoint3d base = box[0] - y * (mHeight + pitch * static_cast<double>(i)) + x * ((w - lw) * 0.5 * col);
        wd->geometry().text(base, mNormal, x, mHeight, 1.0, 0.0, l[i].c_str());
    }
    return true;
}

Tsrn::ErrorStatus TsDbMText::transformBy(const TsGeMatrix3d& xform)
{
    double s;
    // One height and one width cannot express a scale that differs by direction, so such a matrix
    // is refused before any field changes.
    if (!TsDbEntityGeometry::uniformScale(xform, s))
        return Tsrn::eNotApplicable;
    assertWriteEnabled();
    mLocation.transformBy(xform);
    mDirection = (xform * mDirection).normal();
    mNormal = (xform * mNormal).normal();
    if (xform.det() < 0.0)
        mNormal = -mNormal; // text stays readable: mirror the position only
    mHeight *= s;
    mWidth *= s;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbMText::getGeomExtents(TsDbExtents& extents) const
{
    std::vector<TsGePoint3d> box;
    getBoundingPoints(box);
    // Collected in a fresh box, so the caller's previous extents are replaced and not enlarged.
    TsDbExtents e;
    for (const TsGePoint3d& p : box)
        e.addPoint(p);
    extents = e;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbMText::getGripPoints(std::vector<TsGePoint3d>& gripPoints, std::vector<int>& osnapModes,
                                           std::vector<int>&) const
{
    assertReadEnabled();
    gripPoints.push_back(mLocation);
    osnapModes.push_back(TsDb::kOsModeIns);
    return Tsrn::eOk;
}

void TsDbMText::list() const
{
    assertReadEnabled();
    std::string out;
    listCommon(out, "MTEXT");
    out += "                Location: " + formatPoint(mLocation) + "\n";
    out += "                  Height: " + formatDouble(mHeight) + "\n";
    // Prints the raw contents, formatting codes included, unlike text().
    out += "                Contents: " + mContents + "\n";
    tsdbListPrint(out);
}

Tsrn::ErrorStatus TsDbMText::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbEntity::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writePoint3d(mLocation);
    filer->writeVector3d(mNormal);
    filer->writeVector3d(mDirection);
    filer->writeDouble(mWidth);
    filer->writeDouble(mHeight);
    // Stored as a 16-bit number in this position; dwgInFields has to read the same sequence of
    // fields.
    filer->writeInt16(static_cast<std::int16_t>(mAttachment));
    filer->writeHardPointerId(mStyle);
    filer->writeDouble(mLineSpacing);
    filer->writeString(mContents);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbMText::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsDbEntity::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    std::int16_t attach = kTopLeft;
    TsDbHardPointerId style;
    filer->readPoint3d(&mLocation);
    filer->readVector3d(&mNormal);
    filer->readVector3d(&mDirection);
    filer->readDouble(&mWidth);
    filer->readDouble(&mHeight);
    filer->readInt16(&attach);
    filer->readHardPointerId(&style);
    filer->readDouble(&mLineSpacing);
    filer->readString(&mContents);
    // The number comes from the file, so it is checked before the cast. Anything outside the nine
    // positions becomes kTopLeft, which keeps the column and row computed from it between 0 and 2.
    mAttachment = (attach >= kTopLeft && attach <= kBottomRight) ? static_cast<AttachmentPoint>(attach) : kTopLeft;
    mStyle = style;
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbMText::dxfOutFields(TsDbDxfFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbEntity::dxfOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeSubclassMarker("TsDbMText");
    filer->writePoint3d(10, mLocation);
    filer->writeDouble(40, mHeight);
    filer->writeDouble(41, mWidth);
    filer->writeInt16(71, static_cast<std::int16_t>(mAttachment));
    filer->writeInt16(72, 1);
    // Long contents go out in 250-character pieces (group 3), the rest in group 1.
    std::size_t pos = 0;
    // The strict comparison leaves the last 1 to 250 characters of non-empty contents for group 1:
    // 600 characters go out as 250, 250 and 100, and exactly 250 go out in group 1 alone. pos
    // never passes the size, so the unsigned subtraction cannot wrap.
    while (mContents.size() - pos > 250) {
        filer->writeString(3, mContents.substr(pos, 250));
        pos += 250;
    }
    filer->writeString(1, mContents.substr(pos));
    filer->writeObjectId(7, mStyle);
    filer->writeVector3d(210, mNormal);
    filer->writeVector3d(11, mDirection);
    filer->writeDouble(44, mLineSpacing);
    return filer->filerStatus();
}

bool TsDbMText::dxfInItem(const TsResBufItem& item)
{
    switch (item.code) {
    case 10: mLocation = item.asPoint(); return true;
    // Out-of-range values for height, width and attachment are ignored, yet still reported as
    // handled so that the base class is not offered them.
    case 40: if (item.asReal() > 0.0) mHeight = item.asReal(); return true;
    case 41: if (item.asReal() >= 0.0) mWidth = item.asReal(); return true;
    case 71: if (item.asInt() >= 1 && item.asInt() <= 9) mAttachment = static_cast<AttachmentPoint>(item.asInt()); return true;
    case 72: return true;
    // Both text groups append, so the pieces must arrive in the order they were written.
    case 3: mContents += item.asString(); return true;
    case 1: mContents += item.asString(); return true;
    // The style may come as an id or as a name. A name can be looked up only through a database;
    // without one the current style stays.
    case 7: if (item.isId()) mStyle = item.asId(); else if (database()) mStyle = database()->textStyleId(item.asString().c_str()); return true;
    case 210: return TsDbEntityGeometry::readDirection(item, mNormal);
    case 11: return TsDbEntityGeometry::readDirection(item, mDirection);
    case 44: mLineSpacing = item.asReal(); return true;
    default: return TsDbEntity::dxfInItem(item);
    }
}

Tsrn::ErrorStatus TsDbMText::dxfInFields(TsDbDxfFiler* filer)
{
    // Contents arrive in pieces; a list without any keeps the current contents.
    const std::string saved = mContents;
    // Has to happen before the base class reads the items: since dxfInItem only appends, the new
    // text would otherwise be added to the old.
    mContents.clear();
    const Tsrn::ErrorStatus es = TsDbEntity::dxfInFields(filer);
    if (mContents.empty())
        mContents = saved;
    return es;
}
