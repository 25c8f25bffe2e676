#version 140

// Deforms the unit sphere with two animated noise fields along the vertex normals: a
// large "macro" noise and a wavy "surface" noise, both growing with the output level and
// optionally kept away from the poles. Positions stay in model space: the rotation is
// part of the view matrix.

in vec3 position;
in vec3 normal;
in vec2 uv;

uniform mat4 projectionMatrix;
uniform mat4 viewMatrix;

uniform float macroDistort;
uniform float macroDistortAudioInfluence;
uniform float macroFrequency;
uniform float macroPoleAmount;
uniform float macroTimeSeconds;

uniform float surfaceDistort;
uniform float surfaceDistortAudioInfluence;
uniform float surfaceFrequency;
uniform float surfaceNumWaves;
uniform float surfacePoleAmount;
uniform float surfaceTimeSeconds;

uniform bool fixNormals;
uniform float audioMaxMagnitude;

out vec3 fragWorldPosition;
out vec3 fragNormal;
out vec2 fragUV;

const float PI = 3.1415926538;
const float ANIMATION_TIME_PERIOD_SECONDS = 10.0;

vec3 mod289 (vec3 x) { return x - floor (x * (1.0 / 289.0)) * 289.0; }
vec4 mod289 (vec4 x) { return x - floor (x * (1.0 / 289.0)) * 289.0; }
vec4 permute (vec4 x) { return mod289 (((x * 34.0) + 1.0) * x); }
vec4 taylorInvSqrt (vec4 r) { return 1.79284291400159 - 0.85373472095314 * r; }
vec3 fade (vec3 t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

// Gradient noise on the integer lattice, periodic with period rep on each axis.
float pnoise (vec3 P, vec3 rep)
{
    vec3 cell0 = mod (floor (P), rep);
    vec3 cell1 = mod (cell0 + vec3 (1.0), rep);
    cell0 = mod289 (cell0);
    cell1 = mod289 (cell1);
    vec3 f0 = fract (P);
    vec3 f1 = f0 - vec3 (1.0);

    vec4 ix = vec4 (cell0.x, cell1.x, cell0.x, cell1.x);
    vec4 iy = vec4 (cell0.yy, cell1.yy);
    vec4 iz0 = cell0.zzzz;
    vec4 iz1 = cell1.zzzz;

    vec4 ixy = permute (permute (ix) + iy);
    vec4 ixy0 = permute (ixy + iz0);
    vec4 ixy1 = permute (ixy + iz1);

    vec4 gx0 = ixy0 * (1.0 / 7.0);
    vec4 gy0 = fract (floor (gx0) * (1.0 / 7.0)) - 0.5;
    gx0 = fract (gx0);
    vec4 gz0 = vec4 (0.5) - abs (gx0) - abs (gy0);
    vec4 sz0 = step (gz0, vec4 (0.0));
    gx0 -= sz0 * (step (0.0, gx0) - 0.5);
    gy0 -= sz0 * (step (0.0, gy0) - 0.5);

    vec4 gx1 = ixy1 * (1.0 / 7.0);
    vec4 gy1 = fract (floor (gx1) * (1.0 / 7.0)) - 0.5;
    gx1 = fract (gx1);
    vec4 gz1 = vec4 (0.5) - abs (gx1) - abs (gy1);
    vec4 sz1 = step (gz1, vec4 (0.0));
    gx1 -= sz1 * (step (0.0, gx1) - 0.5);
    gy1 -= sz1 * (step (0.0, gy1) - 0.5);

    vec3 g000 = vec3 (gx0.x, gy0.x, gz0.x);
    vec3 g100 = vec3 (gx0.y, gy0.y, gz0.y);
    vec3 g010 = vec3 (gx0.z, gy0.z, gz0.z);
    vec3 g110 = vec3 (gx0.w, gy0.w, gz0.w);
    vec3 g001 = vec3 (gx1.x, gy1.x, gz1.x);
    vec3 g101 = vec3 (gx1.y, gy1.y, gz1.y);
    vec3 g011 = vec3 (gx1.z, gy1.z, gz1.z);
    vec3 g111 = vec3 (gx1.w, gy1.w, gz1.w);

    vec4 norm0 = taylorInvSqrt (vec4 (dot (g000, g000), dot (g010, g010), dot (g100, g100), dot (g110, g110)));
    g000 *= norm0.x;
    g010 *= norm0.y;
    g100 *= norm0.z;
    g110 *= norm0.w;
    vec4 norm1 = taylorInvSqrt (vec4 (dot (g001, g001), dot (g011, g011), dot (g101, g101), dot (g111, g111)));
    g001 *= norm1.x;
    g011 *= norm1.y;
    g101 *= norm1.z;
    g111 *= norm1.w;

    float n000 = dot (g000, f0);
    float n100 = dot (g100, vec3 (f1.x, f0.yz));
    float n010 = dot (g010, vec3 (f0.x, f1.y, f0.z));
    float n110 = dot (g110, vec3 (f1.xy, f0.z));
    float n001 = dot (g001, vec3 (f0.xy, f1.z));
    float n101 = dot (g101, vec3 (f1.x, f0.y, f1.z));
    float n011 = dot (g011, vec3 (f0.x, f1.yz));
    float n111 = dot (g111, f1);

    vec3 fadeXYZ = fade (f0);
    vec4 nZ = mix (vec4 (n000, n100, n010, n110), vec4 (n001, n101, n011, n111), fadeXYZ.z);
    vec2 nYZ = mix (nZ.xy, nZ.zw, fadeXYZ.y);
    return 2.2 * mix (nYZ.x, nYZ.y, fadeXYZ.x);
}

float getNoiseForVertex (vec3 P)
{
    float amount = sin (smoothstep (-1.0, 1.0, P.y) * PI);
    float macroMix = mix (amount, 1.0, macroPoleAmount);
    float surfaceMix = mix (amount, 1.0, surfacePoleAmount);

    float macroD = macroDistort + audioMaxMagnitude * macroDistortAudioInfluence;
    float surfaceD = surfaceDistort + audioMaxMagnitude * surfaceDistortAudioInfluence;
    vec3 period = vec3 (ANIMATION_TIME_PERIOD_SECONDS);

    float macroNoise = pnoise (P / macroFrequency + mod (macroTimeSeconds, ANIMATION_TIME_PERIOD_SECONDS), period)
                     * macroD * macroD;

    float s = pnoise (P / surfaceFrequency + mod (surfaceTimeSeconds, ANIMATION_TIME_PERIOD_SECONDS), period);
    float phase = (P.y + s) * PI * surfaceNumWaves;
    float waves = (P.x * sin (phase) + P.z * cos (phase)) * 0.01 * surfaceD * surfaceD;

    return waves * surfaceMix + macroNoise * macroMix;
}

vec3 orthogonal (vec3 v)
{
    return abs (v.x) > abs (v.z) ? normalize (vec3 (-v.y, v.x, 0.0)) : normalize (vec3 (0.0, -v.z, v.y));
}

void main()
{
    vec3 n = normalize (normal);
    vec3 displaced = position + n * getNoiseForVertex (position);

    if (fixNormals)
    {
        const float offset = 0.0009765625;
        vec3 tangent = orthogonal (normal);
        vec3 bitangent = normalize (cross (normal, tangent));
        vec3 a = position + tangent * offset;
        vec3 b = position + bitangent * offset;
        vec3 aDisplaced = a + n * getNoiseForVertex (a);
        vec3 bDisplaced = b + n * getNoiseForVertex (b);
        fragNormal = normalize (cross (aDisplaced - displaced, bDisplaced - displaced));
    }
    else
    {
        fragNormal = normal;
    }

    fragWorldPosition = displaced;
    fragUV = uv;
    gl_Position = projectionMatrix * viewMatrix * vec4 (displaced, 1.0);
}
