#version 140

// The oscilloscope trace: a line through 256 points, with a glow that fades away from it.
// Distances are measured in a frame where one unit is the view's height.

const int BUFFER_SIZE = 256;
const float LINE_THICKNESS = 0.0042;
const float LINE_EDGE_ANTI_ALIASING_DISTANCE = 0.008;
const float LINE_GLOW_WIDTH = 0.1;
const float LINE_GLOW_SKEW = 0.1;
const float LINE_GLOW_START_ALPHA = 0.4;
const float VERTICAL_PADDING = 20.0;
const float GLOW_HORIZONTAL_CALC_RANGE_FACTOR = 0.03;
const float OVER_EXPOSE_FACTOR = 0.0;

uniform float audioVisualData[BUFFER_SIZE];
uniform vec2 resolution;
uniform vec2 origin;
uniform vec3 lineColour;

out vec4 fragColor;

vec2 pointAt (int i)
{
    float x = resolution.x * float (i) / float (BUFFER_SIZE - 1);
    float y = audioVisualData[i] * (resolution.y * 0.5 - VERTICAL_PADDING) + resolution.y * 0.5;
    return vec2 (x, y);
}

vec2 toUnitFrame (vec2 p)
{
    vec2 u = p / resolution;
    u.x *= resolution.x / resolution.y;
    return u;
}

float distanceToSegment (vec2 p, vec2 a, vec2 b)
{
    vec2 ab = b - a;
    float lengthSquared = dot (ab, ab);
    float t = lengthSquared > 0.0 ? clamp (dot (p - a, ab) / lengthSquared, 0.0, 1.0) : 0.0;
    return length (p - (a + t * ab));
}

void main()
{
    vec2 p = gl_FragCoord.xy - origin;
    int last = BUFFER_SIZE - 1;
    int c = int (round (float (last) * p.x / resolution.x));
    int k = max (1, int (round (float (last) * GLOW_HORIZONTAL_CALC_RANGE_FACTOR)));
    int first = max (0, c - k);
    int end = min (last, c + k);

    vec2 pu = toUnitFrame (p);
    float d = resolution.x + resolution.y;

    for (int i = first; i < end; ++i)
        d = min (d, distanceToSegment (pu, toUnitFrame (pointAt (i)), toUnitFrame (pointAt (i + 1))) - LINE_THICKNESS);

    float alpha = 1.0;

    if (d >= LINE_THICKNESS)
    {
        float edge = 1.0 - smoothstep (LINE_THICKNESS, LINE_THICKNESS + LINE_EDGE_ANTI_ALIASING_DISTANCE, d);
        float glow = LINE_GLOW_START_ALPHA * (1.0 - pow ((d - LINE_THICKNESS) / LINE_GLOW_WIDTH, LINE_GLOW_SKEW));
        alpha = clamp (edge + glow, 0.0, 1.0);
    }

    fragColor = vec4 (lineColour + OVER_EXPOSE_FACTOR * lineColour, alpha);
}
