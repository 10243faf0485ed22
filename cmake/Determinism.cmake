# The resampler and the size rule are exact to the bit: every extended intermediate is an
# 80-bit long double and every stored value a float. Fused multiply-adds or fast-math would
# change results, so targets holding that arithmetic get these flags.
function(varnelio_exact_fp target)
    target_compile_options(${target} PRIVATE -ffp-contract=off -fno-fast-math)
endfunction()
