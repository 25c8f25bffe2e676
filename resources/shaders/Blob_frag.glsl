#version 140

// Physically based shading of the blob in a metallic-roughness material: up to three
// point lights (Cook-Torrance, GGX) and two environment cube maps (irradiance for the
// diffuse part, a radiance map prefiltered by roughness for reflections), tone-mapped
// and gamma-corrected. Transparency scales the diffuse light and the output alpha.

in vec3 fragWorldPosition;
in vec3 fragNormal;
in vec2 fragUV;

uniform vec3 cameraPosition;
uniform vec3 blobColor;
uniform bool useGradientTexture;
uniform sampler2D gradientTexture;
uniform float transparency;
uniform float metallic;
uniform float roughness;
uniform float ambientLightStrength;
uniform float envMapStrength;
uniform samplerCube envIrradianceMap;
uniform samplerCube envRadiancePrefilterMap;

const int NUM_LIGHTS = 3;
uniform vec3 lightPositions[NUM_LIGHTS];
uniform vec3 lightColors[NUM_LIGHTS];

out vec4 fragColor;

const float PI = 3.14159265359;
const float MIN_ROUGHNESS_FOR_POINT_LIGHTS = 0.05;
const float MAX_REFLECTION_LOD = 4.0;
const float GAMMA = 2.2;

float distributionGGX (float NdotH, float rough)
{
    float a = rough * rough;
    float a2 = a * a;
    float d = NdotH * NdotH * (a2 - 1.0) + 1.0;
    return a2 / max (PI * d * d, 0.0000001);
}

float geometrySchlickGGX (float x, float k)
{
    return x / (x * (1.0 - k) + k);
}

float geometrySmith (float NdotV, float NdotL, float rough)
{
    float k = (rough + 1.0) * (rough + 1.0) / 8.0;
    return geometrySchlickGGX (NdotV, k) * geometrySchlickGGX (NdotL, k);
}

vec3 fresnelSchlick (float cosTheta, vec3 F0)
{
    return F0 + (1.0 - F0) * pow (1.0 - cosTheta, 5.0);
}

// Analytic fit of the split-sum environment BRDF.
vec3 envBRDFApprox (vec3 specularColour, float r, float NdotV)
{
    const vec4 c0 = vec4 (-1.0, -0.0275, -0.572, 0.022);
    const vec4 c1 = vec4 (1.0, 0.0425, 1.04, -0.04);
    vec4 q = r * c0 + c1;
    float a004 = min (q.x * q.x, exp2 (-9.28 * NdotV)) * q.x + q.y;
    vec2 AB = vec2 (-1.04, 1.04) * a004 + q.zw;
    AB.y *= clamp (50.0 * specularColour.g, 0.0, 1.0);
    return specularColour * AB.x + AB.y;
}

void main()
{
    vec3 N = normalize (fragNormal);
    vec3 V = normalize (cameraPosition - fragWorldPosition);
    vec3 R = reflect (-V, N);
    float NoV = max (dot (N, V), 0.0);

    vec3 base = blobColor;
    if (useGradientTexture)
        base *= texture (gradientTexture, fragUV).rgb;

    vec3 F0 = mix (vec3 (0.04), base, metallic);

    float rough = max (roughness, MIN_ROUGHNESS_FOR_POINT_LIGHTS);
    vec3 pointLight = vec3 (0.0);

    for (int i = 0; i < NUM_LIGHTS; ++i)
    {
        if (lightColors[i] == vec3 (0.0))
            continue;

        vec3 toLight = lightPositions[i] - fragWorldPosition;
        float distance = length (toLight);
        vec3 L = normalize (toLight);
        vec3 H = normalize (V + L);
        vec3 radiance = lightColors[i] / (distance * distance);
        float NoL = max (dot (N, L), 0.0);

        float D = distributionGGX (max (dot (N, H), 0.0), rough);
        float G = geometrySmith (NoV, NoL, rough);
        vec3 F = fresnelSchlick (max (dot (H, V), 0.0), F0);

        vec3 specular = D * G * F / max (4.0 * NoV * NoL, 0.001);
        vec3 kD = (vec3 (1.0) - F) * (1.0 - metallic);
        pointLight += (kD * base * transparency / PI + specular) * radiance * NoL;
    }

    vec3 F = F0 + (max (vec3 (1.0 - roughness), F0) - F0) * pow (1.0 - NoV, 5.0);
    vec3 kD = (vec3 (1.0) - F) * (1.0 - metallic);

    vec3 irradiance = texture (envIrradianceMap, N).rgb * envMapStrength;
    vec3 diffuse = irradiance * base * transparency + ambientLightStrength * base;

    vec3 prefiltered = textureLod (envRadiancePrefilterMap, R, roughness * MAX_REFLECTION_LOD).rgb * envMapStrength;
    vec3 specular = prefiltered * envBRDFApprox (F, roughness, NoV);

    vec3 colour = kD * diffuse + specular + pointLight;
    colour = colour / (colour + vec3 (1.0));
    colour = pow (colour, vec3 (1.0 / GAMMA));

    fragColor = vec4 (colour, transparency);
}
