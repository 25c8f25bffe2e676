/*
 * Checks the lookup that turns a resource name into a pointer and a byte count. It is compared
 * with two references: a table whose rows are bound to the BinaryData symbols at compile time, and
 * the list and lookup in RumblixResourceData. The remaining tests cover misses, first with names
 * that are null, empty or slightly wrong, then with names built to have the same hash as a real
 * one. In each test the size variable starts at a value that cannot be the right answer, so a
 * lookup that leaves it untouched fails.
 */
#include "BinaryData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{
// One expected lookup result. It holds plain pointers to a string literal and to embedded data, so
// it owns nothing and can be copied freely.
struct NamedResource
{
    const char* name;
    const char* data;
    int size;
};

// Builds a whole row from one identifier, so name, data and size cannot drift apart: sine_dat
// becomes { "sine_dat", BinaryData::sine_dat, BinaryData::sine_datSize }. A row for a resource
// that BinaryData does not declare stops the build instead of failing at run time.
#define RUMBLIX_NAMED(id)                                                                                              \
    NamedResource                                                                                                      \
    {                                                                                                                  \
#id, BinaryData::id, BinaryData::id##Size                                                                      \
    }

// Every resource that the engine looks up or reads directly.
const NamedResource resourcesTheProgramReads[] = {
    RUMBLIX_NAMED (settings_xml),        RUMBLIX_NAMED (pack_xml),           RUMBLIX_NAMED (sine_dat),
    RUMBLIX_NAMED (triangle_dat),        RUMBLIX_NAMED (sawup_dat),          RUMBLIX_NAMED (square_dat),
    RUMBLIX_NAMED (noise_dat),           RUMBLIX_NAMED (_1_White_Noise_wav), RUMBLIX_NAMED (_2_Tape_Hiss_wav),
    RUMBLIX_NAMED (_3_Tape_Hum_wav),     RUMBLIX_NAMED (_4_Tape_Air_wav),    RUMBLIX_NAMED (_5_Tape_Crackle_wav),
    RUMBLIX_NAMED (_6_Clean_Vinyl_wav),  RUMBLIX_NAMED (_7_Dirty_Vinyl_wav), RUMBLIX_NAMED (_8_Space_Open_wav),
    RUMBLIX_NAMED (_9_Space_Helium_aif), RUMBLIX_NAMED (_10_Space_Wind_aif), RUMBLIX_NAMED (Warm_Drive_wav),
    RUMBLIX_NAMED (Bass_Cab_wav),        RUMBLIX_NAMED (Jazz_Clean_wav),     RUMBLIX_NAMED (Crunch_Lo_json),
    RUMBLIX_NAMED (Crunch_Hi_json),      RUMBLIX_NAMED (Grit_json),          RUMBLIX_NAMED (Modern_json),
    RUMBLIX_NAMED (Stack_Clean_json),    RUMBLIX_NAMED (Stack_OD_json),      RUMBLIX_NAMED (Nasty_json),
    RUMBLIX_NAMED (Bass_Grind_json),     RUMBLIX_NAMED (Tape_Sat_json),      RUMBLIX_NAMED (Combo_json),
    RUMBLIX_NAMED (defaultpreset_rumx),  RUMBLIX_NAMED (defaultpresetv1_rumx),
    RUMBLIX_NAMED (UiSansBook_otf),      RUMBLIX_NAMED (UiSansSemiBold_otf), RUMBLIX_NAMED (arrowdownicon_svg),
    RUMBLIX_NAMED (Quad_vertex_glsl),    RUMBLIX_NAMED (Oscilloscope_frag_sdf_line_glsl),
    RUMBLIX_NAMED (Spectrum_Layered_frag_glsl),
    RUMBLIX_NAMED (closexicon_svg),      RUMBLIX_NAMED (ButtonArrowTopRight_svg),
    RUMBLIX_NAMED (handle_shadow_png),   RUMBLIX_NAMED (slider_shadow_3_slice_2x_png),
    RUMBLIX_NAMED (SliderBGx4_png),
    RUMBLIX_NAMED (mixer_slider_background_4x_png),
    RUMBLIX_NAMED (knob_shadow_png),     RUMBLIX_NAMED (linecursorbig_png),
    RUMBLIX_NAMED (stepper_arrows_small_svg),
    RUMBLIX_NAMED (Blob_Displace_vertex_glsl), RUMBLIX_NAMED (Blob_frag_glsl),
    RUMBLIX_NAMED (PP_Irradiance_dds),   RUMBLIX_NAMED (PP_Radiance_dds),
    RUMBLIX_NAMED (black_and_white_1_png), RUMBLIX_NAMED (black_and_white_2_png),
    RUMBLIX_NAMED (black_and_white_3_png), RUMBLIX_NAMED (coral_png),
    RUMBLIX_NAMED (grove_png),           RUMBLIX_NAMED (neon_png),           RUMBLIX_NAMED (seafoam_png),
    RUMBLIX_NAMED (spacey_png),          RUMBLIX_NAMED (sunset_png),         RUMBLIX_NAMED (concrete_png),
    RUMBLIX_NAMED (grid_png),            RUMBLIX_NAMED (crushed_metal_png),  RUMBLIX_NAMED (bricks_png),
    RUMBLIX_NAMED (neptune_png),         RUMBLIX_NAMED (tendo_png),          RUMBLIX_NAMED (yellow_gold_png),
    RUMBLIX_NAMED (yellow_gold_hires_png),
    RUMBLIX_NAMED (xy_slider_arrows_up_down_svg), RUMBLIX_NAMED (xy_slider_arrows_left_right_svg),
    RUMBLIX_NAMED (arrowshaftdown_svg),
    RUMBLIX_NAMED (pencil_svg),
    RUMBLIX_NAMED (plus_circle_thin_svg),
    RUMBLIX_NAMED (plusicon_svg),
    RUMBLIX_NAMED (grabdotsicon_svg),
    RUMBLIX_NAMED (on_off_icon_main_svg),
    RUMBLIX_NAMED (master_slider_maximizer_handle_left_svg),
    RUMBLIX_NAMED (master_slider_maximizer_handle_right_svg),
    RUMBLIX_NAMED (synth_icon_svg),
    RUMBLIX_NAMED (sample_icon_svg),
    RUMBLIX_NAMED (sample_missing_icon_svg), RUMBLIX_NAMED (glass_search_icon_svg), RUMBLIX_NAMED (trash_delete_icon_svg),
    RUMBLIX_NAMED (wave_sine_svg),       RUMBLIX_NAMED (wave_triangle_svg),  RUMBLIX_NAMED (wave_saw_svg),
    RUMBLIX_NAMED (wave_square_svg),     RUMBLIX_NAMED (wave_super_svg),     RUMBLIX_NAMED (wave_noise_svg),
    RUMBLIX_NAMED (tectra_icon_svg),
    RUMBLIX_NAMED (effect_distortion_icon_medium_svg),
    RUMBLIX_NAMED (effect_distortion_icon_filled_svg), RUMBLIX_NAMED (effect_distortion_icon_filled_stretched_svg),
    RUMBLIX_NAMED (side_chain_icon_svg),
    RUMBLIX_NAMED (effect_tape_icon_medium_svg),
    RUMBLIX_NAMED (effect_crusher_icon_medium_svg),
    RUMBLIX_NAMED (effect_compressor_icon_medium_svg),
    RUMBLIX_NAMED (effect_waveshaper_icon_medium_svg),
    RUMBLIX_NAMED (effect_noise_icon_medium_svg),
    RUMBLIX_NAMED (effect_vintage_icon_medium_svg),
    RUMBLIX_NAMED (effect_distortion_icon_large_svg),
    RUMBLIX_NAMED (effect_tape_icon_large_svg),
    RUMBLIX_NAMED (effect_crusher_icon_large_svg),
    RUMBLIX_NAMED (effect_compressor_icon_large_svg),
    RUMBLIX_NAMED (effect_waveshaper_icon_large_svg),
    RUMBLIX_NAMED (effect_noise_icon_large_svg),
    RUMBLIX_NAMED (effect_vintage_icon_large_svg),
    RUMBLIX_NAMED (effect_distortion_icon_small_svg),
    RUMBLIX_NAMED (effect_tape_icon_small_svg),
    RUMBLIX_NAMED (effect_crusher_icon_small_svg),
    RUMBLIX_NAMED (effect_compressor_icon_small_svg),
    RUMBLIX_NAMED (effect_waveshaper_icon_small_svg),
    RUMBLIX_NAMED (effect_noise_icon_small_svg),
    RUMBLIX_NAMED (effect_vintage_icon_small_svg),
    RUMBLIX_NAMED (filter_key_follow_icon_svg),
    RUMBLIX_NAMED (filter_type_lowpass_svg),
    RUMBLIX_NAMED (filter_type_bandpass_svg),
    RUMBLIX_NAMED (filter_type_highpass_svg),
    RUMBLIX_NAMED (effect_vintage_anim_svg),
    RUMBLIX_NAMED (fx_tape_animation_bg_svg),
    RUMBLIX_NAMED (fx_tape_animation_wheel_svg),
    RUMBLIX_NAMED (check_circle_svg),
    RUMBLIX_NAMED (preset_bar_favorite_icon_filled_svg),
    RUMBLIX_NAMED (speaker_svg),
    RUMBLIX_NAMED (preset_bar_favorite_icon_unfilled_svg),
    RUMBLIX_NAMED (preset_bar_left_icon_large_svg),
    RUMBLIX_NAMED (preset_bar_left_icon_svg),
    RUMBLIX_NAMED (preset_bar_options_icon_svg),
    RUMBLIX_NAMED (preset_bar_popup_menu_download_icon_svg),
    RUMBLIX_NAMED (preset_bar_popup_menu_new_icon_svg),
    RUMBLIX_NAMED (preset_bar_popup_menu_pack_folder_icon_svg),
    RUMBLIX_NAMED (preset_bar_popup_menu_rescan_icon_svg),
    RUMBLIX_NAMED (preset_bar_popup_menu_save_icon_svg),
    RUMBLIX_NAMED (preset_bar_right_icon_large_svg),
    RUMBLIX_NAMED (preset_bar_right_icon_svg),
    RUMBLIX_NAMED (preset_download_icon_svg),
    RUMBLIX_NAMED (preset_pack_check_icon_svg),
    RUMBLIX_NAMED (shift_n_svg),
    RUMBLIX_NAMED (shift_s_svg),
    RUMBLIX_NAMED (trash_svg),
    RUMBLIX_NAMED (preset_pack_default_image_png),
    RUMBLIX_NAMED (drag_audio_file_svg),     RUMBLIX_NAMED (logo_xl_svg),
    RUMBLIX_NAMED (dragmove_svg),
    RUMBLIX_NAMED (sampler_loop_icon_svg), RUMBLIX_NAMED (sampler_zeroCrossMatching_svg),
    RUMBLIX_NAMED (sampler_zeroCrossNotMatching_svg), RUMBLIX_NAMED (magnifier_png),
    RUMBLIX_NAMED (synthpanelicon_svg),      RUMBLIX_NAMED (macropanelicon_svg),
    RUMBLIX_NAMED (settingspanelicon_svg),   RUMBLIX_NAMED (macroediticon_svg),
    RUMBLIX_NAMED (record_icon_svg),
    RUMBLIX_NAMED (copy_svg),            RUMBLIX_NAMED (orv_logo_svg),       RUMBLIX_NAMED (about_background_jpg),
    RUMBLIX_NAMED (help_icon_svg),
    RUMBLIX_NAMED (macro_paramNormal_icon_svg), RUMBLIX_NAMED (macro_paramInverse_icon_svg),
    RUMBLIX_NAMED (macro_edit_infographic_png),
};

#undef RUMBLIX_NAMED

// The lookup's hash, to build names that collide with a resource's name.
std::uint32_t hashOf (const std::string& name)
{
    // Unsigned arithmetic makes overflow wrap modulo 2^32, which is well defined; a signed hash
    // would overflow on longer names. An empty name keeps the hash 0.
    std::uint32_t hash = 0;

    // Each step multiplies what came before by 31, so "ab" gives 97 * 31 + 98 = 3105. The cast
    // through signed char fixes the result for bytes above 127 whether or not plain char is signed
    // on the platform: byte 206 counts as -50, and its conversion to uint32 still subtracts 50
    // modulo 2^32.
    for (auto c : name)
        hash = hash * 31u + static_cast<std::uint32_t> (static_cast<signed char> (c));

    return hash;
}
} // namespace

TEST (BinaryData, EveryResourceTheProgramReadsIsFoundByNameWithItsSize)
{
    for (const auto& resource : resourcesTheProgramReads)
    {
        // The checks below do not stop the loop, so one run reports every resource that fails, and
        // the trace tells which one it was.
        SCOPED_TRACE (resource.name);
        int size = -1;
        // Compares addresses, not contents: the lookup has to return the embedded array itself,
        // and a copy with equal bytes would fail.
        EXPECT_EQ (BinaryData::getNamedResource (resource.name, size), resource.data);
        EXPECT_EQ (size, resource.size);
        // Equal sizes alone would also accept a resource that was embedded from an empty file.
        EXPECT_GT (size, 0);
    }
}

TEST (BinaryData, EveryEmbeddedFileIsFoundUnderTheNameItsDataCarries)
{
    // Ties the table above to the embedded list: embedding another file without adding a row, or
    // dropping one without removing its row, changes only one of the counts. It compares numbers
    // and not names, so replacing a file means changing its row by hand as well.
    ASSERT_EQ (RumblixResourceData::namedResourceListSize, (int)std::size (resourcesTheProgramReads));

    for (int i = 0; i < RumblixResourceData::namedResourceListSize; ++i)
    {
        const char* name = RumblixResourceData::namedResourceList[i];
        SCOPED_TRACE (name);
        int expectedSize = 0;
        // The reference answer for this name. Both lookups must end at the same address with the
        // same size, so BinaryData has to hand out the RumblixResourceData arrays and not
        // duplicates of them.
        const char* expected = RumblixResourceData::getNamedResource (name, expectedSize);
        int size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), expected);
        EXPECT_EQ (size, expectedSize);
    }
}

TEST (BinaryData, NullEmptyUnknownAndMisspelledNamesGiveNullAndZero)
{
    // Near misses of Warm_Drive_wav and one qualified name. They require an exact match over the
    // full length: case counts, a missing last letter is not completed, and a trailing space or
    // extra letter is not ignored.
    const char* names[] = {nullptr,
                           "",
                           "Warm Drive",
                           "warm_drive_wav",
                           "WARM_DRIVE_WAV",
                           "Warm_Drive_wa",
                           "Warm_Drive_wav ",
                           "Warm_Drive_wavx",
                           "BinaryData::sine_dat"};

    for (auto* name : names)
    {
        SCOPED_TRACE (name == nullptr ? "(null)" : name);
        // Not zero, so the check below proves that a failed lookup also writes the size. Callers
        // can then rely on a size of 0 together with the null pointer.
        int size = 1234;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr);
        EXPECT_EQ (size, 0);
    }
}

TEST (BinaryData, NameThatOnlySharesAResourcesHashFindsNothing)
{
    // Raising one byte by k and lowering the next by 31 k keeps the hash; with k = 5
    // the second byte passes 127 and enters the hash as a negative number.
    for (int k : {1, 5})
    {
        // A fresh copy for each k, since the two lines below change it in place.
        std::string name = "sine_dat";
        // The first byte is 's', 115, and it carries 31 times the weight of the second. It becomes
        // 't' (116) for k = 1 and 'x' (120) for k = 5.
        name[0] = static_cast<char> (name[0] + k);
        // The second byte is 'i', 105. For k = 1 it becomes 74, and 116 * 31 + 74 = 3670 equals
        // the original 115 * 31 + 105. For k = 5 it becomes -50, and 120 * 31 - 50 = 3670 again.
        // Read as the unsigned 206 it would give 3926, and the hashes would differ.
        name[1] = static_cast<char> (static_cast<signed char> (name[1] - 31 * k));
        // Guards the test itself: without a real collision, the lookup below could miss on the
        // hash alone and the test would prove nothing.
        ASSERT_EQ (hashOf (name), hashOf ("sine_dat"));
        ASSERT_NE (name, "sine_dat");

        int size = 1234;
        // As the hashes agree, only a comparison of the names themselves can reject this one.
        EXPECT_EQ (BinaryData::getNamedResource (name.c_str(), size), nullptr) << "k = " << k;
        EXPECT_EQ (size, 0);
    }
}
