#include "widgets/EnvelopeGraph.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
// Builds one curve segment by segment. x is kept in double precision and every point stores it
// truncated; each new segment starts again at the previous segment's last point.
class CurveBuilder {
public:
    CurveBuilder(std::vector<EnvPolyline>& out, double step, double x)
        : m_out(out)
        , m_step(step)
        , m_x(x)
    {
    }
    // Appends the point at the current x and advances x by one step.
    void append(int y)
    {
        m_points.push_back({ static_cast<int>(m_x), y });
        m_x += m_step;
    }
    // Appends a point without advancing x.
    void appendAt(int x, int y) { m_points.push_back({ x, y }); }
    void appendLast() { m_points.push_back(m_last); }
    void stepBack() { m_x -= m_step; }
    void finish(Rgb colour)
    {
        m_last = m_points.back();
        m_out.push_back({ colour, std::move(m_points) });
        m_points.clear();
    }
    PicPoint last() const { return m_last; }
    double x() const { return m_x; }
    void setX(double x) { m_x = x; }

private:
    std::vector<EnvPolyline>& m_out;
    std::vector<PicPoint> m_points;
    PicPoint m_last;
    double m_step;
    double m_x;
};

void addCurve(
    std::vector<EnvPolyline>& out, const EnvelopeCurve& c, int k, uint32_t width, uint32_t height, double step)
{
    const int top = 4 * k;
    const int hc = static_cast<int>(height) - 4 * c.yShift - 4;
    const int x0 = 4 * c.xShift + 4;
    const double scale = std::abs(static_cast<int>(c.peak)) / 255.0;
    const bool hanging = c.peak < 0;
    auto yOf = [&](int64_t level) {
        const int64_t d = static_cast<int64_t>(std::trunc(static_cast<double>(level) * scale));
        return static_cast<int>(static_cast<uint16_t>(hanging ? top + d : top + hc - d));
    };
    const int baseline = yOf(0);

    CurveBuilder b(out, step, x0);

    // Attack: logarithmic rise from the baseline to full height.
    b.appendAt(x0, baseline);
    if (c.attack < 2) {
        b.append(yOf(hc));
    } else {
        const double l = std::log(static_cast<double>(c.attack));
        for (int i = 1; i <= c.attack; ++i)
            b.append(yOf(static_cast<int64_t>(std::trunc(std::log(static_cast<double>(i)) / l * hc))));
    }
    b.stepBack();
    b.finish(c.colour);

    // Decay: quadratic fall from full height to the sustain level, or flat for rates 63 and up.
    const int sustainLevel = c.sustain * hc / 255;
    b.appendLast();
    if (c.decay >= 63) {
        const int y = b.last().y;
        for (int i = 0; i < 63; ++i)
            b.append(y);
    } else {
        const int64_t d = std::max<int>(c.decay, 3);
        for (int64_t s = 1; s <= d; ++s)
            b.append(yOf(sustainLevel + (static_cast<int64_t>(hc - sustainLevel) * (d - s) * (d - s)) / (d * d)));
    }
    b.stepBack();
    b.finish(c.colour);

    // Sustain: a short flat line, only with a decay that ends and a level above 0.
    b.appendLast();
    if (c.decay != 63 && c.sustain != 0) {
        const int y = b.last().y;
        for (int i = 0; i < 10; ++i)
            b.append(y);
        b.stepBack();
    }
    b.finish(c.colour);

    // Second release, then the release over it, both from the end of the sustain.
    const PicPoint start = b.last();
    const double xr = b.x();
    const int levelBefore = c.decay == 63 ? 255 : c.sustain;
    const int64_t l0 = static_cast<int64_t>(levelBefore) * hc / 255;
    auto release = [&](uint8_t rate, Rgb colour) {
        b.setX(xr);
        b.appendAt(start.x, start.y);
        if (rate == 1) {
            b.appendAt(start.x, baseline);
        } else if (rate == 63) {
            b.appendAt(static_cast<int>(width) - 1, start.y);
        } else if (rate != 0) {
            const int64_t r = rate;
            for (int64_t s = 1; s <= r; ++s)
                b.append(yOf((l0 * (r - s) * (r - s)) / (r * r)));
        }
        b.finish(colour);
    };
    release(c.release2, darkened(c.colour, 70));
    release(c.release, c.colour);
}
} // namespace

std::vector<EnvPolyline> envelopePolylines(const std::vector<EnvelopeCurve>& curves, uint32_t width, uint32_t height)
{
    // 192 steps span the graph.
    const double step = (static_cast<double>(width) - 1.0) / 192.0;
    std::vector<EnvPolyline> out;
    out.reserve(curves.size() * 5);
    int k = 0;
    for (const EnvelopeCurve& c : curves)
        addCurve(out, c, ++k, width, height, step);
    return out;
}

Picture envelopePicture(const std::vector<EnvelopeCurve>& curves, uint32_t width, uint32_t height)
{
    Picture picture;
    picture.push_back(PicRect { 0, 0, static_cast<int>(width), static_cast<int>(height), kBlack, kBlack });
    static constexpr PicPoint kOffsets[3] = { { -1, 0 }, { 0, 0 }, { 0, 1 } };
    for (const EnvPolyline& segment : envelopePolylines(curves, width, height)) {
        if (segment.points.size() < 2)
            continue; // a lone point draws nothing
        for (const PicPoint& offset : kOffsets) {
            PicPolyline line { segment.points, segment.colour };
            for (PicPoint& p : line.points) {
                p.x += offset.x;
                p.y += offset.y;
            }
            picture.push_back(std::move(line));
        }
    }
    return picture;
}
