#version 140

// A full-viewport quad with no vertex inputs: four corners for a triangle strip,
// picked by the vertex index.
const vec2 corners[4] = vec2[4] (vec2 (-1.0, -1.0), vec2 (1.0, -1.0), vec2 (-1.0, 1.0), vec2 (1.0, 1.0));

void main()
{
    gl_Position = vec4 (corners[gl_VertexID], 0.0, 1.0);
}
