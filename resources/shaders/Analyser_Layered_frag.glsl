#version 140

// One spectrum analyser: a thin line through 512 display values (0 at the bottom of the
// view, 1 near its top) over a fill that grows towards the top. Distances are measured
// in a frame where one unit is the view's height.

const int BUFFER_SIZE = 512;
const float LINE_THICKNESS = 0.0008;
const float LINE_EDGE_ANTI_ALIASING_DISTANCE = 0.008;
const float LINE_GLOW_MAX_ALPHA = 0.6;
const float TOP_PADDING = 20.0;
const float GLOW_HORIZONTAL_CALC_RANGE_FACTOR = 0.03;
const float OVER_EXPOSE_FACTOR = 0.0;

uniform vec2 resolution;
uniform vec2 origin;
uniform float audioVisualData[BUFFER_SIZE];
uniform vec3 lineColour;

out vec4 fragColor;

vec2 pointAt (int i)
{
    return vec2 (resolution.x * float (i) / float (BUFFER_SIZE - 1), audioVisualData[i] * (resolution.y - TOP_PADDING));
}

vec2 toUnitFrame (vec2 p)
{
    vec2 u = p / resolution;
    u.x *= resolution.x / resolution.y;
    return u;
}

// Distance to the segment less the line's half-thickness; negative sign above the segment.
float signedDistanceToSegment (vec2 p, vec2 a, vec2 b)
{
    vec2 ab = b - a;
    float lengthSquared = dot (ab, ab);
    float t = lengthSquared > 0.0 ? clamp (dot (p - a, ab) / lengthSquared, 0.0, 1.0) : 0.0;
    float d = length (p - (a + t * ab)) - LINE_THICKNESS;
    float side = ab.x * (p.y - a.y) - ab.y * (p.x - a.x);
    return side > 0.0 ? -d : d;
}

void main()
{
    vec2 p = gl_FragCoord.xy - origin;
    int last = BUFFER_SIZE - 1;
    float c = float (last) * p.x / resolution.x;
    float k = max (1.0, float (last) * GLOW_HORIZONTAL_CALC_RANGE_FACTOR);
    int first = max (0, int (round (c - k)));
    int end = min (last, int (round (c + k)));

    vec2 pu = toUnitFrame (p);
    float best = resolution.x + resolution.y;

    for (int i = first; i < end; ++i)
    {
        float d = signedDistanceToSegment (pu, toUnitFrame (pointAt (i)), toUnitFrame (pointAt (i + 1)));

        if (abs (d) < abs (best))
            best = d;
    }

    float alpha = abs (best) < LINE_THICKNESS
                      ? 1.0
                      : 1.0 - smoothstep (LINE_THICKNESS, LINE_THICKNESS + LINE_EDGE_ANTI_ALIASING_DISTANCE, abs (best));

    if (best > LINE_THICKNESS)
        alpha = clamp (alpha + LINE_GLOW_MAX_ALPHA * (p.y / resolution.y), 0.0, 1.0);

    fragColor = vec4 (alpha * lineColour + OVER_EXPOSE_FACTOR * lineColour, alpha);
}
